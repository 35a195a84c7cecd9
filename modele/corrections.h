// The fixes of the messages that have one, as edits of the text: a
// keyword in mixed case written in capitals, the ":" a label lacks, a
// label use spelt as its definition, an operand that an instruction does
// not take removed, END added, a label never used removed.
//
// A fix is offered only when it holds: the text it gives, analysed again,
// no longer has the message, and has no message the text did not have.
#ifndef MODELE_CORRECTIONS_H
#define MODELE_CORRECTIONS_H

#include <string>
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

// The fixes of m, a message of the analysis a of texte, that hold.
std::vector<correction> corrections(std::string_view texte, const source_analysee& a, const message& m);

#endif
