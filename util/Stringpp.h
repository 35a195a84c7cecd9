// String conversions and small string helpers shared by the whole assembler.
//
// Every function takes any text without complaint: the number conversions
// give a value for every string (stray characters count by their codes) and
// wrap around modulo 2^32. They compute in unsigned arithmetic, so that the
// wrap-around is defined behaviour, and compare characters by their codes
// with no locale.
#ifndef UTIL_STRINGPP_H
#define UTIL_STRINGPP_H

#include <cstdint>
#include <string>

// Decimal text to a signed 32-bit value; a leading "-" is the sign.
std::int32_t Stol(std::string s);
// Hexadecimal text (no prefix) to an unsigned 32-bit value.
std::uint32_t Stouhex(const std::string& s);
// The worth of a hexadecimal digit, -1 for any other character.
inline int valeur_hexa(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// Binary text (no prefix) to an unsigned 32-bit value.
std::uint32_t Stoubin(const std::string& s);
// Decimal text of v, with no sign and no leading zeros.
std::string unslong2S(unsigned long v);
// Writes the upper-case hexadecimal digits of v at p, at least `chiffres`
// of them (leading zeros), at most 8; returns the end. (Inline: a listing
// writes hundreds of thousands of fields, most of a fixed width.)
inline char* ecrit_hex(char* p, std::uint32_t v, int chiffres)
{
    int n = chiffres > 1 ? chiffres : 1;
    while (n < 8 && (v >> (4 * n)) != 0)
        ++n;
    for (int k = n - 1; k >= 0; --k)
        *p++ = "0123456789ABCDEF"[(v >> (4 * k)) & 0xF];
    return p;
}

// The first n characters of s ("" when n <= 0).
std::string my_before(std::string s, int n);
// The characters of s from index n on ("" when n is at or past the end).
std::string my_after(const std::string& s, int n);
// Position of the first t in s, std::string::npos when absent.
std::string::size_type find(std::string s, std::string t);
// A new NUL-terminated copy of s, to be released with delete[].
char* Stoa(const std::string& s);

#endif
