// One analysis of a source: the scanner and the grammar over its text.
//
// quarn's run reads <base>.qn and writes the trace to <base>.log; its
// errors end the program. The tools' analysis reads a text already in
// memory, writes no trace and reports every problem to the reporter they
// give, so that the whole source is checked in one pass.
#ifndef MODELE_ANALYSE_H
#define MODELE_ANALYSE_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <deque>

#include "modele/diagnostic.h"
#include "modele/pile.h"
#include "parse_pile.hpp"

// Parses <fname>.qn, writing the trace to <fname>.log (created or emptied
// first, whatever happens next). Returns the assembled program, or null
// when the source cannot be read, after telling the user.
std::unique_ptr<pile_tpen_fichier> parse(const std::string& fname);

// What a tool learns from one analysis.
struct analyse_source {
    // The records read, without the statements in error; never null.
    std::unique_ptr<pile_tpen_fichier> programme;
    // Where each entry of the program's lines stands (a run of empty lines
    // has the place of its first), in their order.
    std::deque<pile_place> places;
    bool fin_atteinte = false;  // END was read
    long apres_fin = -1;        // the offset just past END
    bool interrompue = false;   // the scanner gave up: the rest is unchecked
};

// Scans and parses texte (CR LF already folded), reporting every problem
// of the scanner and the grammar to rapport, END missing included.
analyse_source analyse_texte(std::string_view texte, rapporteur& rapport);

// What quarn makes of texte, in memory: quarn's own steps (the traced
// parse, label resolution, the size check, the encoding) with a reporter
// that keeps the first problem and stops there instead of ending the
// process. For model problems the statement's start is filled in from its
// place.
struct assemblage {
    std::optional<diagnostic> probleme;  // where quarn would stop
    std::string machine;                 // otherwise the machine file
};
assemblage assemble_texte(std::string_view texte);

// The problem at which quarn would stop on texte, or none when it would
// write the machine file.
std::optional<diagnostic> premier_probleme(std::string_view texte);

#endif
