/*
 * Number conversions that accumulate digit by digit without rejecting anything, and slices that
 * clamp their bounds before calling substr.
 */
#include "util/Stringpp.h"

#include <algorithm>
#include <charconv>
#include <cstring>

std::int32_t Stol(std::string s)
{
    // Without this, the empty string's terminator would count as a digit and give -48.
    if (s.empty())
        return 0;
    // A first "-" is the sign; any other first character is a digit,
    // whatever it is ("+" adds its code difference, -5).
    const bool negatif = s[0] == '-';
    // So "+7" gives 10 * -5 + 7 = -43.
    std::uint32_t valeur = negatif ? 0u : std::uint32_t(std::uint8_t(s[0])) - '0';
    for (std::size_t i = 1; i < s.size(); ++i)
        valeur = 10u * valeur + (std::uint32_t(std::uint8_t(s[i])) - '0');
    if (negatif)
        valeur = 0u - valeur;
    return static_cast<std::int32_t>(valeur);
}

std::uint32_t Stouhex(const std::string& s)
{
    std::uint32_t valeur = 0;
    // A stray character still takes a place: "1G2" gives 0x102.
    for (const char c : s)  // (any other character counts as 0)
        valeur = 16u * valeur + std::uint32_t(std::max(valeur_hexa(c), 0));
    return valeur;
}

std::uint32_t Stoubin(const std::string& s)
{
    // Digits are not checked: "12" gives 2 * 1 + 2 = 4.
    std::uint32_t valeur = 0;
    for (unsigned char c : s)
        valeur = 2u * valeur + (std::uint32_t(c) - '0');
    return valeur;
}

std::string unslong2S(unsigned long v)
{
    char chiffres[24];
    return std::string(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, v).ptr);
}

std::string my_before(std::string s, int n)
{
    // Tested before the cast, which would turn -1 into a huge count and return all of s.
    if (n <= 0)
        return "";
    return s.substr(0, std::min<std::size_t>(std::size_t(n), s.size()));
}

std::string my_after(const std::string& s, int n)
{
    if (n < 0)
        n = 0;
    // substr throws when its start is past the end.
    if (std::size_t(n) >= s.size())
        return "";
    return s.substr(std::size_t(n));
}

std::string::size_type find(std::string s, std::string t)
{
    return s.find(t);
}

char* Stoa(const std::string& s)
{
    char* copie = new char[s.size() + 1];
    std::memcpy(copie, s.data(), s.size());
    copie[s.size()] = '\0';
    return copie;
}
