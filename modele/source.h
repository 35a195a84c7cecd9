// Reading a source file: CR LF pairs fold into LF as they are read, and a
// regular file is scanned in blocks. quarn reads its source through these;
// the tools read the whole text the same way before checking it, and read
// and write their other files here too.
#ifndef MODELE_SOURCE_H
#define MODELE_SOURCE_H

#include <fstream>
#include <streambuf>
#include <string>

#include "modele/lex_pile.h"

// A source file read as text: each CR LF pair reaches the scanner as one
// LF, so both line-end conventions scan alike, while a lone CR stays (the
// scanner rejects it). A read error makes the file buffer throw, which the
// reading istream turns into its bad state, so the scanner sees it.
class source_texte : public std::streambuf {
public:
    // False when the file is missing, cannot be read, or is a directory.
    bool ouvre(const std::string& nom);

    // True for a regular file, which may be read ahead in blocks (a pipe or
    // a terminal is read one character at a time).
    bool regulier() const { return regulier_; }

protected:
    int_type underflow() override;

private:
    std::filebuf fichier_;
    char tampon_[1 << 16];
    bool cr_retenu_ = false;
    bool regulier_ = false;
};

// The scanner over a source that is a regular file (or a text in memory):
// each request for input hands flex as many characters as it has room for,
// where pileFlexLexer reads one. flex rescans the token in progress from
// its start after every refill of its buffer, so one-character reads cost
// each token the square of its length. Tokens, line counts and the
// 16383-character limit stay the same: the limit counts the characters held
// for the match in progress, whatever the size of the reads.
class pile_lexer_fichier : public pileFlexLexer {
public:
    using pileFlexLexer::pileFlexLexer;

protected:
    int LexerInput(char* buf, int max_size) override;
};

// A text in memory read as a stream, without a copy.
class tampon_memoire : public std::streambuf {
public:
    explicit tampon_memoire(const std::string& texte);
};

// How reading a whole source ended.
enum class lecture { reussie, introuvable, dossier, refusee, echec };

// Reads the file nom whole into texte, CR LF folded as for quarn.
lecture lit_source(const std::string& nom, std::string& texte);

// Why a file could not be read, in a tool's words ("fichier introuvable").
const char* raison(lecture l);

// Reads the file nom whole into octets, as it is (a machine file).
lecture lit_octets(const std::string& nom, std::string& octets);

// Writes texte to the file nom (a tool's -o); false when it could not be
// written whole.
bool ecrit_fichier(const std::string& nom, const std::string& texte);

// The base name of a source named nom: everything from the first ".qn" on
// is dropped, wherever it stands ("prog" and "prog.qn" are one source).
std::string nom_de_base(const std::string& nom);

#endif
