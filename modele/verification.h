// The messages of an analysis: every error of the scanner, the grammar,
// the labels and the size, each with a hint a student can act on, and a
// warning for every silent change that quarn makes by design (values cut
// to 8 or 16 bits, digits outside their base, operands dropped or taken as
// 0, ORG's quirks, addresses past $FFFF, labels never used).
//
// The errors come from the same scanner, grammar and label resolution as
// quarn's, through a reporter that turns each fact into a message as it
// comes: quarn's first error is always among them, of the same kind and in
// the same statement. Only the first error of a statement is kept, with
// the characters of the word it stands in: "Push" is one mistake, not four
// unknown characters.
//
// Inside the library: analyse() drives these (analyse.h).
#ifndef MODELE_VERIFICATION_H
#define MODELE_VERIFICATION_H

#include <string>
#include <string_view>
#include <vector>

#include "modele/analyse.h"

// The messages of one analysis as they are written, then put in source
// order. Past the limit of errors, an error is only counted.
class redaction {
public:
    redaction(std::string_view texte, source_analysee& a, long limite_erreurs)
        : texte(texte), a(a), limite_(limite_erreurs)
    {
    }

    // cle sorts the message: its own position when -1, or for a note the
    // position of what it explains. Returns false when the message was
    // only counted.
    bool ajoute(message m, long cle = -1);
    // Into source order; only the first errors up to the limit stay, with
    // the notes that follow them.
    void range();
    // Errors come in series, each in source order (the scanner's and the
    // grammar's, the labels defined again, the labels missing): of each
    // series only the first ones up to the limit are kept, among which
    // range() finds the first of all.
    void nouvelle_serie() { gardees_ = 0; }
    // Whether a series that kept `gardees` errors keeps no more; an error
    // past the limit is then only counted (compte_erreur).
    bool au_dela(long gardees) const { return limite_ > 0 && gardees >= limite_; }
    void compte_erreur() { ++a.erreurs; }
    // Room for n more messages at once, rather than in ever larger copies
    // (room never written to costs nothing).
    void prevoit(std::size_t n)
    {
        a.messages.reserve(a.messages.size() + n);
        cles_.reserve(cles_.size() + n);
    }

    const std::string_view texte;
    source_analysee& a;

private:
    long limite_;
    long gardees_ = 0;       // errors of the series kept so far
    std::vector<long> cles_;  // one per message
};

// Turns the facts of the scanner and the grammar into messages, as they
// come.
class faits_d_analyse : public rapporteur {
public:
    explicit faits_d_analyse(redaction& r) : r_(r) {}
    bool signale(const diagnostic& d) override;

    // Whether a statement in error seemed to define the label nom (with its
    // ":"): a use of it is not reported again as a missing label. Asked
    // once the parse is over (range_etiquettes_perdues).
    bool etiquette_perdue(std::string_view nom) const;
    void range_etiquettes_perdues();

private:
    void caractere_inconnu(const diagnostic& d);
    void erreur_de_syntaxe(const diagnostic& d);
    // The error of the statement of d: the text it spoils is now known.
    void ajoute(message m, const diagnostic& d);

    redaction& r_;
    // The names (without ":") of the labels that statements in error
    // seemed to define, viewing the text: one per such statement (a source
    // may have millions), sorted at the end of the parse.
    std::vector<std::string_view> etiquettes_perdues_;
    // The statement of the last error and the end of the text it spoils.
    long enonce_en_erreur_ = -1;
    long fin_gachee_ = -1;
};

// The checks of the program once parsed and resolved: its operands, ORG,
// addresses past $FFFF, the labels' errors, labels never used, text after
// END; without avertissements, the labels' errors only.
void verifie_programme(redaction& r, const faits_d_analyse& faits, bool avertissements = true);

// Shared by both: the word of label characters around position p, and the
// end of the statement holding p (its tab or line feed, or the end).
std::pair<long, long> mot_autour(std::string_view texte, long p);
long fin_enonce(std::string_view texte, long p);
std::string en_minuscules(std::string mot);
// The keyword that mot spells in mixed case ("Push" gives "PUSH"), or "".
std::string mot_cle_casse_melangee(const std::string& mot);

#endif
