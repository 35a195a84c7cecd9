// The listing of a source that checked without error: one row per
// statement up to END with its line, address and bytes beside its text,
// then the label table. The bytes are those of the machine file quarn
// writes for the source, from the same encoder.
#ifndef MODELE_LISTAGE_H
#define MODELE_LISTAGE_H

#include <string>

#include "modele/verification.h"

// The listing of texte, checked by v without error.
std::string liste(const std::string& texte, const verification& v);

#endif
