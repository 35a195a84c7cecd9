// The listing of a source that checked without error: one row per
// statement up to END with its line, address and bytes beside its text,
// then the label table. The bytes are those of the machine file quarn
// writes for the source, as the analysis encodes them.
#ifndef MODELE_LISTAGE_H
#define MODELE_LISTAGE_H

#include <ostream>
#include <string_view>

#include "modele/analyse.h"

// Writes the listing of texte, analysed as a without error, to os, in
// large blocks.
void liste(std::ostream& os, std::string_view texte, const source_analysee& a);

#endif
