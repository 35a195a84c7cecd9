// The check of a whole source, as the companion programs give it: every
// error of the scanner, the grammar, the labels and the size in one pass,
// each with a hint a student can act on, and a warning for every silent
// change that quarn makes by design (values cut to 8 or 16 bits, digits
// outside their base, operands dropped or taken as 0, ORG's quirks,
// addresses past $FFFF, labels never used).
//
// The errors come from the same scanner, grammar and program model as
// quarn's, through a reporter that records them: quarn's first error is
// always among them, of the same kind and in the same statement. Only the
// first error of a statement is kept, with the characters of the word it
// stands in: "Push" is one mistake, not four unknown characters.
#ifndef MODELE_VERIFICATION_H
#define MODELE_VERIFICATION_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modele/analyse.h"
#include "modele/diagnostic.h"

enum class gravite { erreur, avertissement, note };

// One message of a tool, placed by offsets in the source text.
struct message {
    gravite niveau;
    long position;  // the caret: the first byte of the offending text
    long debut;     // the bytes to underline, the caret among them
    long fin;
    std::string texte;
    // For an error, the problem as quarn would name it.
    std::optional<probleme> origine;
    long debut_enonce = -1;  // the statement it stands in, when known
};

struct etiquette_definie {
    std::string nom;        // with its ":"
    std::uint32_t adresse;  // the location counter at its definition
    long entree;            // the entry of the program's lines that defines it first
    int utilisations = 0;   // instruction operands that name it
};

struct verification {
    analyse_source analyse;  // the records, operands as written
    // Errors, warnings and notes in source order; a note follows what it
    // explains.
    std::vector<message> messages;
    int erreurs = 0;
    int avertissements = 0;
    // The location counter at each entry of the program's lines (each
    // record but empty lines), as label resolution counts it.
    std::vector<std::uint32_t> adresses;
    // For each entry whose instruction names a label that the program
    // defines, that label's address (0 for the others): what the listing
    // encodes, without looking the name up again.
    std::vector<std::uint32_t> adresses_operandes;
    std::vector<etiquette_definie> etiquettes;  // in order of definition
};

// Checks texte, the whole source with CR LF folded.
verification verifie(std::string_view texte);

#endif
