// A program on the core alone, with neither the platform, nor the display,
// nor any library of the system's beyond the C++ runtime: it reads a source
// on standard input and writes what quarn-verifie and quarn-liste write for
// it, then the machine file quarn would write, in hexadecimal, and the
// disassembly of that file. The tests compare it with the programs, built
// natively and for WebAssembly.
#include <iostream>
#include <iterator>
#include <string>

#include "modele/analyse.h"
#include "modele/caracteres.h"
#include "modele/compte_rendu.h"
#include "modele/desassemblage.h"
#include "modele/listage.h"

int main()
{
    std::string texte{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    bool cr = false;
    texte.resize(replie_crlf(texte.data(), texte.size(), true, cr));

    const source_analysee a = analyse(texte);
    ecrit_messages(std::cout, "p.qn", texte, a, false);
    std::cout << resume("p.qn", a.erreurs, a.avertissements) << '\n';
    if (a.erreurs > 0)
        return 1;
    liste(std::cout, texte, a);
    const char* const chiffres = "0123456789ABCDEF";
    for (const unsigned char octet : *a.fichier_machine)
        std::cout << chiffres[octet >> 4] << chiffres[octet & 0xF];
    std::cout << '\n' << desassemble(*a.fichier_machine).source;
    return 0;
}
