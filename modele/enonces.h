// The statements of a source as the analysis keeps them: flat, one small
// value each (28 bytes), their texts left where they stand in the source.
// A run of empty statements (empty lines, comment-only lines, statements
// between two tabs) is one value that counts them.
//
// quarn's own run keeps its records as the program model has them
// (pile_tpe_ligne, pile_lignes); both are read through the same views by
// the one pass that gives addresses and labels (resolution.h).
#ifndef MODELE_ENONCES_H
#define MODELE_ENONCES_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "modele/pile.h"

// Where a statement stands in its source: offsets in the source (held in
// 32 bits: a source has at most a few megabytes, and a large one has
// hundreds of thousands of statements).
struct pile_place {
    std::int32_t debut = 0;      // its first character (after a line end or a tab)
    std::int32_t jeton = -1;     // its first token, -1 for an empty statement
    std::int32_t operande = -1;  // its operand, -1 when it has none
    std::int32_t ligne = 1;      // the line of debut
};

struct enonce {
    std::uint8_t genre;          // LIGNE_INSTRUCTION, LIGNE_DIRECTIVE, LIGNE_COMMENTAIRE, LIGNE_ETIQUETTE
    std::uint8_t inst;           // the instruction's code, the directive's, or 2 and 3 as the records have
    std::uint16_t longueur;      // of its operand, or of its label (a token has at most 16383 characters)
    std::int32_t num_ligne;      // quarn's counter after it (for a line ended by a line feed, its number plus one)
    std::int32_t repetitions;    // the empty statements a run counts; 1 for the others
    pile_place place;
};

// The operand's text of e (its label's for a label), in the source texte;
// "" when it has none.
inline std::string_view texte_operande(const enonce& e, std::string_view texte)
{
    const std::int32_t debut = e.genre == LIGNE_ETIQUETTE ? e.place.jeton : e.place.operande;
    return debut < 0 ? std::string_view() : texte.substr(std::size_t(debut), e.longueur);
}

// A statement as the pass over a program reads it (resolution.h), like an
// entry of quarn's records.
inline int genre(const enonce& e) { return e.genre; }
inline int inst(const enonce& e) { return e.inst; }
inline int num_ligne(const enonce& e) { return e.num_ligne; }
inline long repetitions(const enonce& e) { return e.repetitions; }
inline std::string_view operande(const enonce& e, std::string_view texte) { return texte_operande(e, texte); }

#endif
