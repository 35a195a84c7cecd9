// The analysed source: one value that describes a source completely, and
// the one function that computes it. The companion programs, the editors'
// server and the web page read everything they show from it: the
// statements and their places, the tokens, the labels with their uses,
// where each statement lands and what it encodes to, the machine file, and
// every error, warning and note with its hint.
//
// Beside it, quarn's own assembly in memory (assemble_texte): quarn's steps
// exactly, stopping at the first problem, for the front ends that give
// quarn's outputs and for the tests.
//
// Both take a text in memory, CR LF already folded (replie_crlf), and
// compute: no file, no stream of their own, no state kept from one call to
// the next.
#ifndef MODELE_ANALYSE_H
#define MODELE_ANALYSE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/enonces.h"
#include "modele/lex_pile.h"
#include "modele/pile.h"
#include "modele/resolution.h"

enum class gravite { erreur, avertissement, note };

// What a message says, one name per kind (nom_sorte gives its stable
// text, for the editors).
enum class sorte_message {
    caractere_inconnu,
    syntaxe,
    fin_manquante,
    jeton_trop_long,
    lecture_interrompue,
    etiquette_double,
    premiere_definition,
    etiquette_introuvable,
    programme_trop_long,
    operande_manquante,
    operande_ignoree,
    adresse_tronquee,
    valeur_tronquee,
    chiffre_hors_base,
    org_apres_code,
    org_sans_adresse,
    org_etiquette,
    org_hors_limites,
    code_au_dela,
    etiquette_au_dela,
    etiquette_inutile,
    texte_apres_end,
};

// "caractere-inconnu", "etiquette-double"...
const char* nom_sorte(sorte_message s);

// One message about a source, placed by offsets in its text. Its text is
// held whole, as the programs write it: what is wrong, then, after a
// joiner (" : " most often), what to do about it.
struct message {
    // (The text is taken over, not copied: a source may have thousands of
    // warnings.)
    message(gravite niveau, sorte_message sorte, long position, long debut, long fin, std::string texte,
            std::string_view conseil = {}, std::string_view liaison = " : ")
        : niveau(niveau), sorte(sorte), position(std::int32_t(position)), debut(std::int32_t(debut)),
          fin(std::int32_t(fin)), complet_(std::move(texte)), longueur_texte_(std::uint32_t(complet_.size()))
    {
        if (!conseil.empty())
            complet_.append(liaison).append(conseil);
        debut_conseil_ = conseil.empty() ? std::uint32_t(complet_.size()) : std::uint32_t(complet_.size() - conseil.size());
    }

    gravite niveau;
    sorte_message sorte;
    std::int32_t position;  // the caret: the first byte of the offending text
    std::int32_t debut;     // the bytes to underline, the caret among them
    std::int32_t fin;
    // For an error, the problem as quarn would name it.
    std::optional<probleme> origine;
    std::int32_t debut_enonce = -1;  // the statement it stands in, when known
    // A place that tells more (the first definition of a label defined
    // again): [lie, lie_fin), or -1.
    std::int32_t lie = -1;
    std::int32_t lie_fin = -1;

    // The text as the programs write it, what is wrong, and the hint.
    const std::string& complet() const { return complet_; }
    std::string_view texte() const { return std::string_view(complet_).substr(0, longueur_texte_); }
    std::string_view conseil() const { return std::string_view(complet_).substr(debut_conseil_); }

private:
    std::string complet_;
    std::uint32_t longueur_texte_;
    std::uint32_t debut_conseil_;
};

// The bytes one statement encodes to (none for all but instructions).
struct code_enonce {
    unsigned char taille = 0;
    unsigned char octets[3] = {0, 0, 0};
};

// The errors the programs show of a source unless told otherwise, as
// clang's -ferror-limit.
constexpr long limite_erreurs_habituelle = 100;

struct source_analysee;

// Takes an analysis' messages one by one, in source order, each once it
// is final, in place of the analysed source (options_analyse::recepteur):
// a program that only writes them keeps none, however many there are.
class recepteur_messages {
public:
    virtual ~recepteur_messages() = default;
    // m is a message of a, whose statements and labels are complete.
    virtual void recoit(const message& m, const source_analysee& a) = 0;
    // The last one has come.
    virtual void fin() {}
};

struct options_analyse {
    bool jetons = false;     // keep every token, comment and unknown character
    long limite_erreurs = 0; // keep at most this many errors, the first in
                             // the source (0: all); the others are counted
    // What a tool may go without, to go faster: the checks that only warn
    // (the errors, with their notes, are found all the same, and erreurs
    // is exact; the warnings and notes that remain are some of them only),
    // and each statement's bytes with the machine file.
    bool avertissements = true;
    bool codes = true;
    // Where the messages go, when not into source_analysee::messages.
    recepteur_messages* recepteur = nullptr;
};

struct source_analysee {
    // The statements in order, each with its kind, its place, its line and
    // its operand's span; the statements in error are left out. A run of
    // empty statements is one (enonces.h).
    std::vector<enonce> enonces;
    // Every token, comment and unknown character, when asked for.
    std::vector<jeton_lu> jetons;
    bool fin_atteinte = false;  // END was read
    long apres_fin = -1;        // the offset just past END
    bool interrompue = false;   // the scanner gave up: the rest is unchecked

    // Where everything lands: the counter at each statement, the labels
    // with their uses.
    resolution resolue;
    // What each statement encodes to, label operands resolved (when
    // asked for).
    std::vector<code_enonce> codes;
    // The machine file quarn writes, when there is no error and the bytes
    // were asked for; its base address.
    std::optional<std::string> fichier_machine;
    std::uint32_t base = 0;

    // Errors, warnings and notes in source order; a note follows what it
    // explains. (Empty when they went to a receiver.)
    std::vector<message> messages;
    int erreurs = 0;  // all those found, shown or not
    int avertissements = 0;
    int erreurs_omises = 0;  // past the limit, not among the messages
};

// Analyses texte (CR LF folded).
source_analysee analyse(std::string_view texte, const options_analyse& options = {});

// What quarn makes of texte, in memory: quarn's own steps (the traced
// parse, label resolution, the size check, the encoding), stopping at the
// first problem. With trace, the log goes there. For model problems the
// statement's start is filled in from its place.
struct assemblage {
    std::optional<diagnostic> probleme;  // where quarn stops
    std::string machine;                 // otherwise the machine file
    std::string rapport;                 // and the lines quarn reports of it
};
assemblage assemble_texte(std::string_view texte, std::ostream* trace = nullptr);

// The problem at which quarn would stop on texte, or none when it would
// write the machine file.
std::optional<diagnostic> premier_probleme(std::string_view texte);

#endif
