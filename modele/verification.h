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

// The messages of one analysis, made in two stages and given out in
// source order as each is final: to the analysed source, or to the
// caller's receiver (options_analyse::recepteur). The scanner's and the
// grammar's errors come first, as the parse finds them, and are held;
// then the checks walk the statements in order, and the messages of each
// statement are given out among the held ones. Past the limit of errors,
// an error is only counted.
class redaction {
public:
    redaction(std::string_view texte, source_analysee& a, long limite_erreurs, recepteur_messages* recepteur)
        : texte(texte), a(a), limite_(limite_erreurs), recepteur_(recepteur)
    {
    }

    // An error of the scanner or the grammar: held, in source order, until
    // the checks. Past the limit it is only counted: of these, as of each
    // series of the labels' errors (missing, defined again), the first
    // ones up to the limit are enough to find the first of all.
    void ajoute(message m);
    // A message of the statement under check; cle sorts it, its own
    // position when -1, or for a note the position of what it explains.
    // The reference returned holds until the next message.
    message& ajoute_a_l_enonce(message m, long cle = -1);
    // The statement's messages are final: out in source order, with the
    // held ones that come before them.
    void fin_d_enonce()
    {
        if (!enonce_.empty())
            donne_enonce();
    }
    // The analysis is over: the held messages that remain, then how many
    // errors were left out.
    void termine();

    // Whether a series that kept `gardees` errors keeps no more; an error
    // past the limit is then only counted (compte_erreur).
    bool au_dela(long gardees) const { return limite_ > 0 && gardees >= limite_; }
    void compte_erreur() { ++a.erreurs; }
    // Room for n more messages in the analysed source at once, rather than
    // in ever larger copies (room never written to costs nothing).
    void prevoit(std::size_t n)
    {
        if (recepteur_ == nullptr)
            a.messages.reserve(a.messages.size() + n);
    }

    const std::string_view texte;
    source_analysee& a;

private:
    struct tenu {
        long cle;
        message m;
    };
    void compte(const message& m);
    void donne_enonce();
    // Gives m out, unless it is an error past the limit or a note of one.
    void donne(message& m, long cle);
    // Gives out the held messages up to key cle (they come first at equal
    // keys: they were found first).
    void donne_tenus_jusqu_a(long cle);

    long limite_;
    recepteur_messages* recepteur_;
    long gardees_ = 0;            // errors of the scanner and the grammar held
    std::vector<tenu> tenus_;     // those errors, in order of their keys
    std::size_t suivant_ = 0;     // the first held one not yet given out
    std::vector<tenu> enonce_;    // the messages of the statement under check
    long donnees_ = 0;            // errors given out
    long omise_ = -1;             // the key of the last error left out, whose notes go too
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
