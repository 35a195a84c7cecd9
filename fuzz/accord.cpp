// quarn's verdict (its first problem, or the machine file) against
// quarn-verifie's errors on the same source, and those messages written
// as quarn-verifie writes them (with colours for an input of odd length),
// and as the programs get them, one by one while the analysis goes.
#include <cstdint>

#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string texte = deplie(std::string_view(reinterpret_cast<const char*>(donnees), taille));
    const source_analysee v = analyse(texte);
    exige(accord_avec_quarn(texte, v));
    exige(messages_ecrits(texte, v, taille % 2 == 1));
    exige(analyse_allegee_fidele(texte, v));
    exige(messages_recus_fideles(texte, v));
    return 0;
}
