// For a source quarn assembles: the listing's bytes are the machine file's
// code, and the machine file read back as a source assembles into itself.
#include "fuzz/cible.h"
#include "modele/analyse.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    exige(liste_egale_machine(texte));
    const assemblage a = assemble_texte(texte);
    if (!a.probleme)
        exige(aller_retour(a.machine));
    return 0;
}
