/*
 * Converts between byte offsets in a text and line and character positions, counted in bytes for
 * UTF-8 and otherwise in UTF-16 units. The constructor scans the text once for the line starts,
 * which ligne_de and fin_ligne then use. position and decalage are the two directions, and both
 * bring an out-of-range argument back into the text.
 */
#include "serveur/positions.h"

#include <algorithm>

namespace {

bool suite_utf8(unsigned char c) { return (c & 0xC0) == 0x80; }

// The units of the character that begins with byte c.
long unites(unsigned char c, codage k)
{
    if (k == codage::utf8)
        return 1;
    return c >= 0xF0 ? 2 : 1;  // beyond the basic plane: a surrogate pair
}

// The bytes of the character that begins with byte c.
long octets(unsigned char c)
{
    // A stray continuation byte counts as 1, so the walk in decalage moves forward on malformed
    // text too.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

// The length of s in the units of c.
long longueur_en(std::string_view s, codage c)
{
    // Outside UTF-8 only first bytes count: "é" is two bytes but one unit.
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (c == codage::utf8)
            ++n;
        else if (!suite_utf8(b))
            n += unites(b, c);
    }
    return n;
}

}  // namespace

carte_positions::carte_positions(std::string_view texte, codage c) : texte_(texte), codage_(c)
{
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const char x = texte[i];
        if (static_cast<unsigned char>(x) >= 0x80)
            ascii_ = false;
        // The CR of a CR LF is passed over and its LF ends the line: "a\r\nb\rc" adds the starts 3
        // and 5.
        if (x == '\n' || (x == '\r' && (i + 1 >= texte.size() || texte[i + 1] != '\n')))
            debuts_.push_back(std::int32_t(i + 1));
    }
}

long carte_positions::ligne_de(long o) const
{
    // upper_bound puts an offset equal to a line's start on that line, not on the one before.
    const auto it = std::upper_bound(debuts_.begin(), debuts_.end(), o);
    return long(it - debuts_.begin()) - 1;
}

long carte_positions::fin_ligne(long l) const
{
    const std::size_t n = texte_.size();
    // The last line has no line end to take off, so it stops at the end of the text.
    long fin = std::size_t(l + 1) < debuts_.size() ? long(debuts_[std::size_t(l + 1)]) : long(n);
    // Before its line end: "\n", "\r\n" or "\r".
    if (fin > debuts_[std::size_t(l)] && std::size_t(l + 1) < debuts_.size()) {
        --fin;
        if (texte_[std::size_t(fin)] == '\n' && fin > debuts_[std::size_t(l)] && texte_[std::size_t(fin - 1)] == '\r')
            --fin;
    }
    return fin;
}

position_lsp carte_positions::position(long o) const
{
    const long n = long(texte_.size());
    o = std::clamp(o, 0L, n);
    // An offset inside a character goes back to its first byte.
    while (o > 0 && o < n && suite_utf8(static_cast<unsigned char>(texte_[std::size_t(o)])))
        --o;
    const long l = ligne_de(o);
    const long debut = debuts_[std::size_t(l)];
    // An offset within the line end itself gives the end of the visible line.
    o = std::min(o, fin_ligne(l));
    if (ascii_ || codage_ == codage::utf8)
        return {l, o - debut};
    return {l, longueur_en(texte_.substr(std::size_t(debut), std::size_t(o - debut)), codage_)};
}

position_lsp carte_positions::position_fin(long o) const
{
    const long n = long(texte_.size());
    o = std::clamp(o, 0L, n);
    // Rounds forward where position rounds back, so that a span's end takes in the whole of a
    // character it cuts.
    while (o > 0 && o < n && suite_utf8(static_cast<unsigned char>(texte_[std::size_t(o)])))
        ++o;
    return position(o);
}

long carte_positions::decalage(position_lsp p) const
{
    if (p.ligne < 0)
        return 0;
    if (p.ligne >= long(debuts_.size()))
        return long(texte_.size());
    const long debut = debuts_[std::size_t(p.ligne)];
    const long fin = fin_ligne(p.ligne);
    if (p.caractere <= 0)
        return debut;
    if (ascii_ || codage_ == codage::utf8) {
        long o = std::min(debut + p.caractere, fin);
        while (o > debut && suite_utf8(static_cast<unsigned char>(texte_[std::size_t(o)])))
            --o;
        return o;
    }
    // Walks whole characters: in "é" followed by a four-byte character, character 2 falls inside
    // the pair and gives offset 2, where that character starts.
    long o = debut;
    long compte = 0;
    while (o < fin) {
        const auto b = static_cast<unsigned char>(texte_[std::size_t(o)]);
        const long u = unites(b, codage_);
        if (compte + u > p.caractere)
            break;  // inside a surrogate pair: its character's start
        compte += u;
        // The bound keeps a character cut short at the end of the line from carrying o past it.
        o = std::min(o + octets(b), fin);
        if (compte == p.caractere)
            break;
    }
    return o;
}
