// The listing of a source that checked without error: one row per
// statement up to END with its line, address and bytes beside its text,
// then the label table. The bytes are those of the machine file quarn
// writes for the source, as the analysis encodes them.
#ifndef MODELE_LISTAGE_H
#define MODELE_LISTAGE_H

#include <ostream>
#include <string>
#include <string_view>

#include "modele/analyse.h"

// Writes the listing of texte, analysed as a without error, to os, in
// large blocks.
void liste(std::ostream& os, std::string_view texte, const source_analysee& a);

// The address and bytes of statement e's row as the listing writes them,
// blanks after them removed: "0004  01 00 05" for an instruction, "0010"
// for a label or an ORG, "" for the others. Also for a source with errors.
std::string colonnes_listage(std::string_view texte, const source_analysee& a, std::size_t e);

#endif
