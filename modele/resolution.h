// Where everything of a program lands: the location counter at each line,
// every label with its address and its uses, the size of the machine file
// and its bytes. quarn's label resolution, the checks of the companion
// programs, the listing and the editors' answers all read it from here.
//
// The location counter starts at 0; an instruction moves it on by its
// size, ORG sets it to its operand read as a number (a label operand is
// not looked up: its text is read as a number too), and a label takes the
// counter where it stands, that is the address of the next instruction.
// Addresses wrap around modulo 2^32 like every value of the program model.
//
// Each pass reads a program's lines through the same few functions,
// whatever holds them: quarn's records (pile_lignes) or the analysis'
// statements (enonces.h), whose texts are in the source.
#ifndef MODELE_RESOLUTION_H
#define MODELE_RESOLUTION_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/enonces.h"
#include "modele/pile.h"

// The location counter after the line l, at c before it; texte holds the
// lines' texts when they are not in them.
template <class Ligne>
std::uint32_t compteur_apres(const Ligne& l, std::string_view texte, std::uint32_t c)
{
    if (genre(l) == LIGNE_INSTRUCTION)
        return c + std::uint32_t(internal_taille_inst[std::size_t(inst(l))]);
    if (genre(l) == LIGNE_DIRECTIVE && inst(l) == DIRECTIVE_ORG)
        return std::uint32_t(valeur_operande(operande(l, texte)));
    return c;
}

// A label, its name viewing the line that defines it first: a resolution
// lives no longer than the lines it resolved.
struct etiquette_definie {
    std::string_view nom;   // with its ":"
    std::uint32_t adresse;  // the location counter at its first definition
    long entree;            // the line that defines it first
    int utilisations = 0;   // the instructions whose operand names it (utilisations_de)
};

struct resolution {
    // The location counter at each line (each entry of quarn's records,
    // each statement of the analysis).
    std::vector<std::uint32_t> adresses;
    // For each line, the label it defines (first definition only) or its
    // operand names, as a rank in etiquettes; -1 for the others.
    std::vector<std::int32_t> etiquette_de;
    std::vector<etiquette_definie> etiquettes;  // in order of first definition
    std::unordered_map<std::string_view, std::size_t> index;  // name with ":" to rank, viewing the lines
    std::uint32_t fin = 0;     // the location counter past the last line
    bool interrompue = false;  // the reporter asked to stop

    // The label named nom (with its ":"), or null.
    const etiquette_definie* cherche(std::string_view nom) const;
};

// Resolves the labels of the lines, reporting as quarn's label resolution
// does: first every label defined again, then every label operand that no
// definition gives, each with quarn's line and its statement; stops where
// rapport asks to. The size is another matter (instruction_de_trop).
template <class Lignes>
resolution resout(const Lignes& lignes, std::string_view texte, rapporteur& rapport);
inline resolution resout(const pile_lignes& lignes, rapporteur& rapport)
{
    return resout(lignes.entrees(), std::string_view(), rapport);
}

// The lines whose instruction names the label of rank rang, in order.
template <class Lignes>
std::vector<long> utilisations_de(const resolution& r, const Lignes& lignes, std::size_t rang)
{
    std::vector<long> utilisations;
    for (std::size_t e = 0; e < r.etiquette_de.size(); ++e)
        if (r.etiquette_de[e] == std::int32_t(rang) && genre(lignes[e]) == LIGNE_INSTRUCTION)
            utilisations.push_back(long(e));
    return utilisations;
}

// The value of a label operand at an instruction whose first byte is at
// pc: the label's address, or for a relative instruction its distance.
inline std::uint32_t valeur_etiquette(const pile_instruction& i, std::uint32_t adresse, std::uint32_t pc)
{
    return i.relative ? adresse - pc : adresse;
}

// The operand value that the line l of rank e encodes: a number as
// written, a label's value as valeur_etiquette gives it (0 for a label r
// does not know).
template <class Ligne>
std::uint32_t valeur_encodee(const Ligne& l, long e, const resolution& r, std::string_view texte)
{
    const std::string_view o = operande(l, texte);
    if (o.empty() || o.back() != ':')
        return static_cast<std::uint32_t>(valeur_operande(o));
    const std::int32_t rang = r.etiquette_de[std::size_t(e)];
    if (rang < 0)
        return 0;
    return valeur_etiquette(jeu_instructions[std::size_t(inst(l))], r.etiquettes[std::size_t(rang)].adresse,
                            r.adresses[std::size_t(e)]);
}

// The first line whose instruction takes the machine file past 65535
// bytes, or -1 when the program fits.
template <class Lignes>
long instruction_de_trop(const Lignes& lignes)
{
    unsigned long longueur = 4;
    long entree = 0;
    for (const auto& l : lignes) {
        if (genre(l) == LIGNE_INSTRUCTION) {
            longueur += unsigned(internal_taille_inst[std::size_t(inst(l))]);
            if (longueur > longueur_fichier_max)
                return entree;
        }
        ++entree;
    }
    return -1;
}

// The machine file of the lines, each instruction's bytes written by
// code(rank, line, where), which returns how many: the header, then the
// instructions' bytes packed in order. base receives the location counter
// at the first instruction, or where the program ends when it has none.
// The program must fit.
template <class Lignes, class Code>
std::string fichier_machine_de(const Lignes& lignes, std::string_view texte, Code code, std::uint32_t* base)
{
    // Written into a buffer of the largest size, left as it comes: only the
    // bytes of the file are touched, then copied once.
    const std::unique_ptr<unsigned char[]> tampon(new unsigned char[longueur_fichier_max + 3]);
    std::size_t longueur = 4;
    std::uint32_t pc = 0;
    bool premier = true;
    long entree = 0;
    for (const auto& l : lignes) {
        if (genre(l) == LIGNE_INSTRUCTION) {
            if (premier) {
                premier = false;
                *base = pc;
            }
            longueur += std::size_t(code(entree, l, tampon.get() + longueur));
        }
        pc = compteur_apres(l, texte, pc);
        ++entree;
    }
    // A program without instructions still gets a header: its base address
    // is the counter where the program ends.
    if (premier)
        *base = pc;
    std::string image(reinterpret_cast<const char*>(tampon.get()), longueur);
    entete_machine(image, *base);
    return image;
}

#endif
