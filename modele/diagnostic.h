// The problems the assembler finds in a source, and who hears of them.
//
// The scanner, the grammar, label resolution and the size check only state
// a problem as a fact: what it is, where it stands, which text it is about.
// A reporter that the caller hands in hears of each fact and says whether
// the work goes on: quarn's keeps the first and stops there, the companion
// programs' record every fact and let the work go on. Nothing in the
// library shows a box, writes a message or ends the process.
#ifndef MODELE_DIAGNOSTIC_H
#define MODELE_DIAGNOSTIC_H

#include <string>

enum class probleme {
    caractere_inconnu,      // a character that no token takes
    syntaxe,                // a token where the grammar allows none
    fin_manquante,          // the input ends before END
    etiquette_double,       // a label defined again
    etiquette_introuvable,  // a label operand that no definition gives
    programme_trop_long,    // the machine file would pass 65535 bytes
    echec_lecture,          // the scanner gives up: its buffer or its input
    directive_inconnue,     // a directive record other than ORG (never from a source)
};

// What a token is, in the grammar's terms, for the facts of the grammar.
enum class genre_jeton { aucun, fin_enonce, instruction, org, end, etiquette, nombre, inconnu };

struct diagnostic {
    explicit diagnostic(probleme q) : quoi(q) {}

    probleme quoi;
    // The line number as quarn's message gives it: the scanner's counter
    // for the scanner and the grammar, the record's counter minus one for
    // problems found in the program model.
    int ligne = 0;
    // Offset in the source of the offending text, -1 when none: the
    // character, the token, the label or operand, the mnemonic.
    long position = -1;
    // Offset of the start of the statement the problem stands in, -1 when
    // not known.
    long debut_enonce = -1;
    // The statement among the program's records (label and size problems).
    long enonce = -1;
    // etiquette_double: the record of the first definition.
    long premier = -1;
    // The character, the token text, the label, or the scanner's message.
    std::string texte;
    // syntaxe: the token that could not be used, and the first token of its
    // statement.
    genre_jeton jeton = genre_jeton::aucun;
    genre_jeton premier_jeton = genre_jeton::aucun;
};

class rapporteur {
public:
    virtual ~rapporteur() = default;
    // Hears of one problem; returns false to stop the work where it stands
    // (the scanner, the parse or the pass then ends as if its input had).
    // After echec_lecture the scan stops whatever the answer.
    virtual bool signale(const diagnostic& d) = 0;
};

// Keeps the first problem and stops the work there: quarn's way, whose
// first error ends the run.
class premier_probleme_seul : public rapporteur {
public:
    bool signale(const diagnostic& d) override;
    bool trouve = false;
    diagnostic premier{probleme::syntaxe};
};

// The text quarn shows for a problem (for echec_lecture, the scanner's
// own message; for directive_inconnue, its warning without a line end).
std::string message_quarn(const diagnostic& d);

// The status quarn ends with on a problem: 2 when the scanner gave up, 1
// for an error in the source.
int statut_quarn(const diagnostic& d);

#endif
