// Searching a sorted sequence that is asked mostly in order.
#ifndef UTIL_RECHERCHE_H
#define UTIL_RECHERCHE_H

#include <algorithm>
#include <cstddef>

// The index of the last element of s, from premier on, whose key (cle_de)
// is at most cle; the keys rise, and s[premier]'s is at most cle. A few
// steps on from depuis (the last answer), a search by halves otherwise.
template <class Suite, class Cle>
std::size_t dernier_au_plus(const Suite& s, std::size_t premier, std::size_t depuis, long cle, Cle cle_de)
{
    const auto plus_loin = [&cle_de](long c, const auto& e) { return c < cle_de(e); };
    std::size_t i = std::max(depuis, premier);
    if (i >= s.size() || cle_de(s[i]) > cle)
        return std::size_t(std::upper_bound(s.begin() + long(premier), s.begin() + long(std::min(i, s.size())), cle,
                                            plus_loin) - s.begin()) - 1;
    for (int pas = 0; pas < 8 && i + 1 < s.size() && cle_de(s[i + 1]) <= cle; ++pas)
        ++i;
    if (i + 1 < s.size() && cle_de(s[i + 1]) <= cle)
        i = std::size_t(std::upper_bound(s.begin() + long(i + 1), s.end(), cle, plus_loin) - s.begin()) - 1;
    return i;
}

#endif
