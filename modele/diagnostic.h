// The problems the assembler finds in a source, and who hears of them.
//
// The scanner, the grammar, label resolution and the size check only state
// a problem as a fact: what it is, where it stands, which text it is about.
// A reporter chosen by the program turns the facts into messages. quarn's
// reporter does what quarn always did: its message on standard error and
// in a box, then the end of the program at the first error. The companion
// programs' reporter records every fact and lets the work go on. Nothing in
// the library shows a box or ends the process by itself.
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
    echec_lecture,          // the scanner gives up: its buffer, its input or memory
};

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
    // statement (token codes of the grammar).
    int jeton = -1;
    int premier_jeton = -1;
};

class rapporteur {
public:
    virtual ~rapporteur() = default;
    // Hears of one problem. Returns when the work may go on; after
    // echec_lecture the scan stops whatever the reporter does.
    virtual void signale(const diagnostic& d) = 0;
};

// quarn's way: the message on standard error and in a box, then the end of
// the program, with status 1 (status 2 and no box when the scanner gives
// up). Never returns.
class rapporteur_quarn : public rapporteur {
public:
    void signale(const diagnostic& d) override;
};

// Stops an analysis where it stands: thrown by the scanner when it gives
// up, and by a reporter that keeps only the first problem without ending
// the process. The library's analyses catch it.
struct analyse_interrompue {};

// The one instance quarn uses.
rapporteur& rapport_quarn();

// The text quarn shows for a problem.
std::string message_quarn(const diagnostic& d);

#endif
