// The fixes of the messages that have one, as edits of the text: a
// keyword in mixed case written in capitals, the ":" a label lacks, a
// label use spelt as its definition, an operand that an instruction does
// not take removed, END added, a label never used removed.
//
// A fix is offered only when it holds: the text it gives, analysed again,
// no longer has the message, and has no message the text did not have.
#ifndef MODELE_CORRECTIONS_H
#define MODELE_CORRECTIONS_H

#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "modele/analyse.h"

struct correction {
    std::string titre;  // what it does, for a menu
    long debut;         // [debut, fin) of the text becomes remplacement
    long fin;
    std::string remplacement;
    bool preferee = true;  // the one to apply without asking
};

// Whether the keywords of texte (analysed in a) are mostly in lower case:
// what a keyword added to it is written in.
bool mots_cles_en_minuscules(std::string_view texte, const source_analysee& a);

// The fixes of the messages of the analysis a of texte. The text is
// analysed once more, at the first message that may have one, to see
// what each fix must leave.
class correcteur {
public:
    correcteur(std::string_view texte, const source_analysee& a) : texte_(texte), a_(a) {}

    // The fixes of m that hold.
    std::vector<correction> corrections(const message& m);

    // What an analysis says, each message by its kind and place.
    using releve = std::vector<std::pair<sorte_message, long>>;

private:
    std::string_view texte_;
    const source_analysee& a_;
    std::optional<releve> avant_;
};

#endif
