// Reading a source file: CR LF pairs fold into LF as they are read, and a
// regular file is scanned in blocks. quarn reads its source through these;
// the tools read the whole text the same way before checking it, and read
// and write their other files here too.
#ifndef MODELE_SOURCE_H
#define MODELE_SOURCE_H

#include <fstream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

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
    // Large reads fold straight into the reader's buffer.
    std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
    // Folds the CR LF pairs of [debut, debut + n) in place (a CR left at
    // the end, when more may follow, is kept for the next block); returns
    // how many characters remain.
    std::size_t replie(char* debut, std::size_t n, bool fin);

    std::filebuf fichier_;
    char tampon_[1 << 16];
    bool cr_retenu_ = false;
    bool regulier_ = false;
};

// The scanner over a source that is a regular file (or a text in memory):
// the fast path. Each request for input hands flex as many characters as
// it has room for, where pileFlexLexer reads one. flex rescans the token in
// progress from its start after every refill of its buffer, so
// one-character reads cost each token the square of its length.
//
// And each comment that the scanner would skip whole reaches it as "/**/":
// most of a commented source is comments, and the scanner's table costs
// several instructions per character where a check of sixteen characters
// at a time costs one. A comment is shortened only when it is certain: its
// characters all comment characters, its closing found, the run of comment
// characters from its opening shorter than the 16383-character limit
// (a longer one goes over as it is, so that the scanner stops on it as it
// would). Anything else on the line goes over unchanged. Tokens, line
// counts, texts and the limit stay the same (the tests compare with the
// one-character reads, which see the text as it is).
class pile_lexer_fichier : public pileFlexLexer, public pile_vers_source {
public:
    using pileFlexLexer::pileFlexLexer;

    // When true, the shortenings are kept for source() (the tools' offsets);
    // those before the offset given to oublie_avant() are let go.
    bool garde_raccourcis = false;
    void oublie_avant(long position) override;

protected:
    long source_ailleurs(long position) const override;
    int LexerInput(char* buf, int max_size) override;

private:
    // Reads more of the stream and prepares it; false at its end.
    bool remplit();
    void prepare_lignes(std::size_t fin);

    // Small at first, large once a source proves large (a short source
    // should not pay for a large buffer); never cleared, so only the pages
    // that a source fills are touched.
    static constexpr std::size_t petit_tampon = std::size_t(1) << 13;
    static constexpr std::size_t grand_tampon = std::size_t(1) << 17;
    std::size_t taille_tampon_ = petit_tampon;
    std::unique_ptr<char[]> tampon_{new char[petit_tampon]};
    std::size_t pret_ = 0;        // prepared, handed over from debut_pret_
    std::size_t debut_pret_ = 0;
    std::size_t brut_ = 0;        // read, not yet prepared (a part of a line)
    bool fin_flux_ = false;
    bool ligne_brute_ = false;    // the line under way goes over as it is
    long livres_ = 0;             // characters handed to flex so far
    long retires_ = 0;            // characters left out so far

    // Where comments were shortened: from each offset of the text handed to
    // flex on, `retires` characters of the source were left out before it.
    struct raccourci {
        long position;
        long retires;
    };
    // Those before `premier_` are forgotten (and dropped now and then).
    std::vector<raccourci> raccourcis_;
    std::size_t premier_ = 0;
    mutable std::size_t dernier_ = 0;  // the one that answered last
};

// A text in memory read as a stream, without a copy.
class tampon_memoire : public std::streambuf {
public:
    explicit tampon_memoire(std::string_view texte);
};

// How reading a whole source ended.
enum class lecture { reussie, introuvable, dossier, refusee, echec };

// A source read whole, for the tools, CR LF folded as for quarn. A large
// one goes to memory that the kernel may back with huge pages: on some
// machines a page fault costs more than reading the page, and a source of
// megabytes would take a thousand of them.
class texte_source {
public:
    texte_source() = default;
    ~texte_source();
    texte_source(const texte_source&) = delete;
    texte_source& operator=(const texte_source&) = delete;

    lecture lit(const std::string& nom);
    std::string_view texte() const { return grand_ != nullptr ? std::string_view(grand_, taille_) : petit_; }

private:
    void libere();

    void* carte_ = nullptr;  // the mapping that holds the large buffer
    std::size_t taille_carte_ = 0;
    char* grand_ = nullptr;  // the large buffer, when the text is in it
    std::size_t taille_ = 0;
    std::string petit_;      // otherwise the text
};

// Why a file could not be read, in a tool's words ("fichier introuvable").
const char* raison(lecture l);

// Reads the file nom whole into octets, as it is (a machine file).
lecture lit_octets(const std::string& nom, std::string& octets);

// Writes texte to the file nom (a tool's -o); false when it could not be
// written whole.
bool ecrit_fichier(const std::string& nom, const std::string& texte);

// How many bytes of [debut, fin) are a or b: line ends in large texts,
// sixteen bytes at a time.
std::size_t compte_octets(const char* debut, const char* fin, char a, char b);

// The base name of a source named nom: everything from the first ".qn" on
// is dropped, wherever it stands ("prog" and "prog.qn" are one source).
std::string nom_de_base(const std::string& nom);

#endif
