// quarn's verdict (its first problem, or the machine file) against
// quarn-verifie's errors on the same source.
#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    exige(accord_avec_quarn(deplie(donnees, taille)));
    return 0;
}
