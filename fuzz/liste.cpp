// For a source quarn assembles: the listing's bytes are the machine file's
// code, and the machine file read back as a source assembles into itself.
// (Sources in error are the agreement target's.)
#include <cstdint>

#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    exige(listage_et_relecture(std::string_view(reinterpret_cast<const char*>(donnees), taille)));
    return 0;
}
