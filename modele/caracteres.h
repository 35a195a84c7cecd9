// The character classes of the language, written once: the scanner's
// patterns (lex_pile.l) say the same, and a test checks every byte against
// them. Beside them, the scans of long texts that go sixteen bytes at a
// time where the processor has SSE2; each has a portable twin that gives
// the same answer on every machine (the tests run both).
#ifndef MODELE_CARACTERES_H
#define MODELE_CARACTERES_H

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A character a comment may hold between its "/*" and "*/": the printable
// ASCII characters but the double quote, the hyphen, the at sign, the caret
// and the vertical bar. Tabs, line feeds and bytes from 0x80 on are not.
constexpr bool caractere_commentaire(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '-' && c != '@' && c != '^' && c != '|';
}

// A character of a label's name: letters, digits and "_".
constexpr bool caractere_d_etiquette(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A character of a number after its prefix: hexadecimal digits and "_".
constexpr bool chiffre_de_nombre(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '_';
}

// Folds the CR LF pairs of [texte, texte + n) into LF, in place, and
// returns how many characters remain: both line-end conventions read
// alike, while a lone CR stays (the scanner rejects it). A CR at the very
// end, when more text may follow (fin false), is left out and cr_retenu
// set: the caller puts it back in front of what follows.
std::size_t replie_crlf(char* texte, std::size_t n, bool fin, bool& cr_retenu);

// The first character of [debut, fin) that a comment may not hold, or fin.
// (Inline: the reader runs it over every comment of a source.)
inline const char* fin_des_caracteres_de_commentaire_portable(const char* debut, const char* fin)
{
    while (debut < fin && caractere_commentaire(static_cast<unsigned char>(*debut)))
        ++debut;
    return debut;
}

inline const char* fin_des_caracteres_de_commentaire(const char* debut, const char* fin)
{
#if defined(__SSE2__)
    const __m128i espace = _mm_set1_epi8(0x20);
    const __m128i suppression = _mm_set1_epi8(0x7F);
    const __m128i guillemet = _mm_set1_epi8('"');
    const __m128i tiret = _mm_set1_epi8('-');
    const __m128i arobase = _mm_set1_epi8('@');
    const __m128i circonflexe = _mm_set1_epi8('^');
    const __m128i barre = _mm_set1_epi8('|');
    for (; fin - debut >= 16; debut += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut));
        // Signed: the bytes from 0x80 on are below the space too.
        const __m128i hors = _mm_or_si128(_mm_cmplt_epi8(v, espace), _mm_cmpeq_epi8(v, suppression));
        const __m128i interdits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, guillemet), _mm_cmpeq_epi8(v, tiret)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, arobase), _mm_cmpeq_epi8(v, circonflexe)),
                         _mm_cmpeq_epi8(v, barre)));
        if (const int masque = _mm_movemask_epi8(_mm_or_si128(hors, interdits)))
            return debut + __builtin_ctz(unsigned(masque));
    }
#endif
    return fin_des_caracteres_de_commentaire_portable(debut, fin);
}

// How many bytes of [debut, fin) are a or b.
std::size_t compte_octets(const char* debut, const char* fin, char a, char b);
std::size_t compte_octets_portable(const char* debut, const char* fin, char a, char b);

// The first line of [debut, fin) that may hold nothing but spaces and
// comments: the character after a line feed, when it is a space, a "/" or
// another line feed; fin when there is none.
const char* prochaine_ligne_blanche(const char* debut, const char* fin);
const char* prochaine_ligne_blanche_portable(const char* debut, const char* fin);

// The tabs and line feeds among the 64 bytes from p, one bit per byte
// (bit k for p[k]).
std::uint64_t fins_d_enonces_64(const char* p);
std::uint64_t fins_d_enonces_64_portable(const char* p);

#endif
