// Where everything of a program lands: the location counter at each line,
// every label with its address and its uses, and the size of the machine
// file. quarn's label resolution, the checks of the companion programs,
// the listing and the editors' answers all read it from here.
//
// The location counter starts at 0 and moves on line by line
// (compteur_apres, pile.h); a label takes the counter where it stands,
// that is the address of the next instruction.
#ifndef MODELE_RESOLUTION_H
#define MODELE_RESOLUTION_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/pile.h"

// A label, its name viewing the line that defines it first: a resolution
// lives no longer than the lines it resolved.
struct etiquette_definie {
    std::string_view nom;   // with its ":"
    std::uint32_t adresse;  // the location counter at its first definition
    long entree;            // the entry of the program's lines that defines it first
    int utilisations = 0;   // the instructions whose operand names it (utilisations_de)
};

struct resolution {
    // The location counter at each entry of the program's lines.
    std::vector<std::uint32_t> adresses;
    // For each entry, the label it defines (first definition only) or its
    // operand names, as a rank in etiquettes; -1 for the others.
    std::vector<std::int32_t> etiquette_de;
    std::vector<etiquette_definie> etiquettes;  // in order of first definition
    std::unordered_map<std::string_view, std::size_t> index;  // name with ":" to rank, viewing the lines
    std::uint32_t fin = 0;  // the location counter past the last line
    bool interrompue = false;  // the reporter asked to stop

    // The label named nom (with its ":"), or null.
    const etiquette_definie* cherche(std::string_view nom) const;
};

// Resolves the labels of lignes, reporting as quarn's label resolution
// does: first every label defined again, then every label operand that no
// definition gives, each with quarn's line and its statement; stops where
// rapport asks to. The size is another matter (controle_taille).
resolution resout(const pile_lignes& lignes, rapporteur& rapport);

// The entries whose instruction names the label of rank rang, in order.
std::vector<long> utilisations_de(const resolution& r, const pile_lignes& lignes, std::size_t rang);

// The value of a label operand at an instruction whose first byte is at
// pc: the label's address, or for a relative instruction its distance.
inline std::uint32_t valeur_etiquette(const pile_instruction& i, std::uint32_t adresse, std::uint32_t pc)
{
    return i.relative ? adresse - pc : adresse;
}

// The operand value that entry e encodes: a number as written, a label's
// value as valeur_etiquette gives it (0 for a label r does not know).
inline std::uint32_t valeur_encodee(const pile_tpe_ligne& l, long e, const resolution& r)
{
    if (!l.adresse_est_etiquette())
        return static_cast<std::uint32_t>(l.adresse_binaire());
    const std::int32_t rang = r.etiquette_de[std::size_t(e)];
    if (rang < 0)
        return 0;
    return valeur_etiquette(jeu_instructions[std::size_t(l.inst())], r.etiquettes[std::size_t(rang)].adresse,
                            r.adresses[std::size_t(e)]);
}

#endif
