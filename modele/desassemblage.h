// Reading a machine file back as a quarn source that quarn assembles into
// the very same file: the base address as an ORG, one instruction per line
// with its operand in hexadecimal and a comment giving its address and
// bytes, a label wherever a branch lands on an instruction, then END.
#ifndef MODELE_DESASSEMBLAGE_H
#define MODELE_DESASSEMBLAGE_H

#include <string>

struct desassemblage {
    bool reussi = false;
    std::string source;  // the source, when the file could be read back
    std::string erreur;  // otherwise why not, in French
};

// The source of the machine file whose bytes are octets.
desassemblage desassemble(const std::string& octets);

#endif
