// The keywords of the language, from the instruction table: its 28
// mnemonics in their order, then ORG and END, one a line, in capitals (the
// scanner takes each in capitals and in lower case). The editors' files
// are checked against this list.
#include <iostream>

#include "modele/pile.h"

int main()
{
    for (const pile_instruction& i : jeu_instructions)
        std::cout << i.mnemonique << "\n";
    std::cout << "ORG\nEND\n";
    return 0;
}
