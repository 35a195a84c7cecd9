// Where everything of a program lands: the location counter at each line,
// every label with its address and its uses, and the size of the machine
// file. quarn's label resolution, the checks of the companion programs,
// the listing and the editors' answers all read it from here.
//
// The location counter starts at 0; an instruction moves it on by its
// size, ORG sets it to its operand read as a number (a label operand is
// not looked up: its text is read as a number too), and a label takes the
// counter where it stands, that is the address of the next instruction.
// Addresses wrap around modulo 2^32 like every value of the program model.
#ifndef MODELE_RESOLUTION_H
#define MODELE_RESOLUTION_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/pile.h"

// The location counter after l, at c before it.
inline std::uint32_t compteur_apres(const pile_tpe_ligne& l, std::uint32_t c)
{
    if (l.tpe_ordre() == LIGNE_INSTRUCTION)
        return c + std::uint32_t(internal_taille_inst[std::size_t(l.inst())]);
    if (l.tpe_ordre() == LIGNE_DIRECTIVE && l.inst() == DIRECTIVE_ORG)
        return std::uint32_t(l.adresse_binaire());
    return c;
}

struct etiquette_definie {
    std::string nom;            // with its ":"
    std::uint32_t adresse;      // the location counter at its first definition
    long entree;                // the entry of the program's lines that defines it first
    std::vector<long> utilisations;  // the entries whose operand names it, in order
};

// Move-only: its index points into its own labels' names.
struct resolution {
    resolution() = default;
    resolution(resolution&&) = default;
    resolution& operator=(resolution&&) = default;
    resolution(const resolution&) = delete;
    resolution& operator=(const resolution&) = delete;

    // The location counter at each entry of the program's lines.
    std::vector<std::uint32_t> adresses;
    // For each entry, the label it defines (first definition only) or its
    // operand names, as a rank in etiquettes; -1 for the others.
    std::vector<std::int32_t> etiquette_de;
    std::vector<etiquette_definie> etiquettes;  // in order of first definition
    std::unordered_map<std::string_view, std::size_t> index;  // name with ":" to rank
    // The first instruction that takes the machine file past 65535 bytes,
    // or -1 (instruction_de_trop).
    long trop_long = -1;
    bool interrompue = false;  // the reporter asked to stop

    // The label named nom (with its ":"), or null.
    const etiquette_definie* cherche(std::string_view nom) const;
};

// Resolves the labels of lignes, reporting as quarn's label resolution
// does: first every label defined again, then every label operand that no
// definition gives, each with quarn's line and its statement; stops where
// rapport asks to. The size is measured, not reported (controle_taille
// reports it).
resolution resout(const pile_lignes& lignes, rapporteur& rapport);

// The value of a label operand at an instruction whose first byte is at
// pc: the label's address, or for a relative instruction its distance.
inline std::uint32_t valeur_etiquette(const pile_instruction& i, std::uint32_t adresse, std::uint32_t pc)
{
    return i.relative ? adresse - pc : adresse;
}

// The operand value that entry e encodes: a number as written, a label's
// value as valeur_etiquette gives it (0 for a label r does not know).
std::uint32_t valeur_encodee(const pile_tpe_ligne& l, long e, const resolution& r);

#endif
