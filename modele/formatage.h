// One layout for every source, which changes nothing quarn reads:
//
// - each statement on its own line: a tab between two statements becomes
//   a line feed, a tab that only indents disappears;
// - labels at column 1, alone; instructions, ORG and END indented by 8
//   spaces, keywords in capitals (or in lower case), one space before the
//   operand, numbers and label uses as written;
// - comments kept in order, byte for byte: one alone on its line stays
//   alone, at column 1 if it was there, indented like the instructions
//   otherwise; one after a statement on its line (in the same statement or
//   after a tab) follows it at column 33, or one space after it when the
//   statement reaches that far; one inside a statement moves to its end;
// - no blank at the end of a line, a run of empty lines becomes one, none
//   at the start; the text ends with a line feed;
// - whatever follows END is kept as it is: quarn never reads it.
#ifndef MODELE_FORMATAGE_H
#define MODELE_FORMATAGE_H

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modele/analyse.h"

struct options_formatage {
    bool minuscules = false;  // keywords in lower case
};

// The column where a comment after a statement starts (from 1).
constexpr std::size_t colonne_commentaires = 33;

// texte laid out. a is its analysis (its statements and where END ends
// are all it reads), and texte has no error (a.erreurs == 0): a source
// with errors is not laid out. With origines, the start of the source line that each
// line of the result comes from (what follows END counts as END's line).
std::string formate(std::string_view texte, const source_analysee& a, const options_formatage& options = {},
                    std::vector<long>* origines = nullptr);
// The same text written to os in blocks, as it is laid out.
void formate(std::ostream& os, std::string_view texte, const source_analysee& a, const options_formatage& options = {});

#endif
