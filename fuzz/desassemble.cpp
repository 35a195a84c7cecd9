// Any bytes given to the disassembler: refused with one of its messages,
// or read back as a source that assembles into the very same bytes.
#include <cstdint>

#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    exige(desassemblage_sur(std::string(reinterpret_cast<const char*>(donnees), taille)));
    return 0;
}
