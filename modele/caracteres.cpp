/*
 * Folds line ends in place and scans raw text for given bytes, for lines that may be blank or
 * commented, and for tabs and line feeds. With SSE2 the two range scans take sixteen bytes a step
 * and leave the tail to their portable twin; the 64-byte mask has no tail. Elsewhere the same
 * names forward to the portable versions. No state outlives a call.
 */
#include "modele/caracteres.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::size_t replie_crlf(char* texte, std::size_t n, bool fin, bool& cr_retenu)
{
    cr_retenu = false;
    // Each stretch up to the next CR moves down in one piece: most sources
    // hold no CR at all.
    std::size_t garde = 0;
    // garde is where the next kept character goes, i where the next is read, and garde never
    // passes i, so unread text is never overwritten. For "a\r\nb" the stretch "a" stays, the CR is
    // skipped, then "\nb" moves from 2 to 1 and 3 is returned.
    std::size_t i = 0;
    while (i < n) {
        const void* cr = std::memchr(texte + i, '\r', n - i);
        const std::size_t j = cr != nullptr ? std::size_t(static_cast<const char*>(cr) - texte) : n;
        // Until a CR has been dropped the two offsets agree and nothing needs to move. Afterwards
        // the ranges may overlap, hence memmove.
        if (garde != i)
            std::memmove(texte + garde, texte + i, j - i);
        garde += j - i;
        i = j;
        if (i == n)
            break;
        // In "\r\r\n" the first CR is followed by a CR, so it stays, and only the second is
        // folded.
        if (i + 1 < n && texte[i + 1] == '\n') {
            ++i;  // the LF that follows stands for the pair
            continue;
        }
        if (i + 1 == n && !fin) {
            cr_retenu = true;  // what follows tells what it is
            break;
        }
        texte[garde++] = texte[i++];  // a lone CR stays
    }
    return garde;
}

std::size_t compte_octets_portable(const char* debut, const char* fin, char a, char b)
{
    std::size_t n = 0;
    // A byte equal to both a and b counts once: carte_lignes passes the line feed twice.
    for (; debut < fin; ++debut)
        n += *debut == a || *debut == b;
    return n;
}

const char* prochaine_ligne_blanche_portable(const char* debut, const char* fin)
{
    // A line feed that is the last byte is not reported, since nothing follows it in the range.
    for (; fin - debut >= 2; ++debut)
        if (debut[0] == '\n' && (debut[1] == ' ' || debut[1] == '/' || debut[1] == '\n'))
            return debut + 1;
    return fin;
}

std::uint64_t fins_d_enonces_64_portable(const char* p)
{
    std::uint64_t masque = 0;
    // The caller must have 64 readable bytes at p. The widening comes before the shift, as an int
    // could not be shifted by 32 or more.
    for (int k = 0; k < 64; ++k)
        masque |= std::uint64_t(p[k] == '\t' || p[k] == '\n') << k;
    return masque;
}

#if defined(__SSE2__)

std::size_t compte_octets(const char* debut, const char* fin, char a, char b)
{
    std::size_t n = 0;
    // Each match adds one to its byte of the sums (a comparison gives -1),
    // which are added up before any can pass 255.
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i zero = _mm_setzero_si128();
    while (fin - debut >= 16) {
        __m128i sommes = zero;
        // A full round covers 255 * 16 = 4080 bytes; one more step could wrap a byte of the sums
        // to 0.
        for (int tour = 0; tour < 255 && fin - debut >= 16; ++tour, debut += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut));
            sommes = _mm_sub_epi8(sommes, _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        }
        // Gives one sum for each half of eight bytes, at most 8 * 255 = 2040, so the low 32 bits
        // of each half are enough.
        const __m128i totaux = _mm_sad_epu8(sommes, zero);
        n += std::size_t(_mm_cvtsi128_si32(totaux)) + std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(totaux, 8)));
    }
    return n + compte_octets_portable(debut, fin, a, b);
}

const char* prochaine_ligne_blanche(const char* debut, const char* fin)
{
    const __m128i saut = _mm_set1_epi8('\n');
    const __m128i espace = _mm_set1_epi8(' ');
    const __m128i barre = _mm_set1_epi8('/');
    // Each byte beside the one after it: 17 bytes must be there.
    for (; fin - debut >= 17; debut += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut));
        // The last byte of w is debut[16], so a pair astride two blocks is found in the first of
        // them.
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut + 1));
        const __m128i suivant = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, espace), _mm_cmpeq_epi8(w, barre)),
                                             _mm_cmpeq_epi8(w, saut));
        // The lowest bit set is the earliest line feed, and the 1 added steps to the line after
        // it. The test also keeps zero from __builtin_ctz, which is undefined for it.
        if (const int masque = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(v, saut), suivant)))
            return debut + __builtin_ctz(unsigned(masque)) + 1;
    }
    return prochaine_ligne_blanche_portable(debut, fin);
}

std::uint64_t fins_d_enonces_64(const char* p)
{
    const __m128i tabulation = _mm_set1_epi8('\t');
    const __m128i saut = _mm_set1_epi8('\n');
    std::uint64_t masque = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto bits = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tabulation), _mm_cmpeq_epi8(v, saut))));
        // Bit 3 of the second block (k = 1) becomes bit 19, for p[19].
        masque |= std::uint64_t(bits) << (16 * k);
    }
    return masque;
}

#else

const char* prochaine_ligne_blanche(const char* debut, const char* fin)
{
    return prochaine_ligne_blanche_portable(debut, fin);
}

std::size_t compte_octets(const char* debut, const char* fin, char a, char b)
{
    return compte_octets_portable(debut, fin, a, b);
}

std::uint64_t fins_d_enonces_64(const char* p)
{
    return fins_d_enonces_64_portable(p);
}

#endif
