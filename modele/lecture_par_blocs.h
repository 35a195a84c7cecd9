// The scanner's fast path: a source in memory or in a regular file, read
// in blocks, with its comments shortened.
//
// Each request for input hands flex as many characters as it has room for,
// where pileFlexLexer reads one (flex rescans the token in progress from
// its start after every refill of its buffer, so one-character reads cost
// each token the square of its length). And each comment that the scanner
// would skip whole reaches it as "/**/": most of a commented source is
// comments, and the scanner's table costs several instructions per
// character where a check of sixteen characters at a time costs one. A
// comment is shortened only when it is certain: its characters all comment
// characters, its closing found, the run of comment characters from its
// opening shorter than the 16383-character limit (a longer one goes over
// as it is, so that the scanner stops on it as it would). Anything else on
// the line goes over unchanged. Tokens, line counts, texts and the limit
// stay the same (the tests compare with the one-character reads, which see
// the text as it is); the scanner's offsets map back to the source through
// the shortenings kept here.
#ifndef MODELE_LECTURE_PAR_BLOCS_H
#define MODELE_LECTURE_PAR_BLOCS_H

#include <climits>
#include <memory>
#include <streambuf>
#include <string_view>
#include <vector>

#include "modele/lex_pile.h"

class pile_lexer_fichier : public pileFlexLexer {
public:
    pile_lexer_fichier(std::istream* entree, std::ostream* sortie, rapporteur& rapport)
        : pileFlexLexer(entree, sortie, rapport)
    {
        zone_ = {0, 0, 0};  // no stretch known yet: the first offset asks
    }

    // When true, the shortenings are kept for source() (the offsets of
    // the tools' messages and places); those before the offset given to
    // oublie_avant() are let go.
    bool garde_raccourcis = false;
    void oublie_avant(long position) override;
    // When true, each run of lines that hold nothing but spaces and comments
    // reaches the scanner as one line feed, which tells how many it stands
    // for (lignes_regroupees()); offsets map back to the first line's start
    // for it, past the run after it. Their comments then reach the scanner
    // as no token at all.
    bool regroupe_lignes_vides = false;

protected:
    long source_ailleurs(long position) const override;
    int LexerInput(char* buf, int max_size) override;
    int lignes_du_groupe() override;

private:
    // Reads more of the stream and prepares it; false at its end.
    bool remplit();
    void prepare_lignes(std::size_t fin);
    char* prepare_morceau(const char* lu, const char* bout, char* ecrit);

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

    // The line feeds that stand for runs of empty lines, by their offsets
    // in the text handed to flex; those before groupe_lu_ are read.
    struct groupe {
        long position;
        int lignes;
    };
    std::vector<groupe> groupes_;
    std::size_t groupe_lu_ = 0;
};

// A text in memory read as a stream, without a copy.
class tampon_memoire : public std::streambuf {
public:
    explicit tampon_memoire(std::string_view texte);
};

#endif
