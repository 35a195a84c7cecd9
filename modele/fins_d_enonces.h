// Where the statements of a text end, for the passes that walk a text
// statement by statement: the listing and the layout.
#ifndef MODELE_FINS_D_ENONCES_H
#define MODELE_FINS_D_ENONCES_H

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "modele/caracteres.h"

// The ends of the statements of a text, its tabs and line feeds, found 64
// characters at a time, one bit per character: the end of a short
// statement is then a bit scan, where a loop over the characters would
// end at a place the processor cannot foresee, row after row.
class fins_d_enonces {
public:
    explicit fins_d_enonces(std::string_view texte) : texte_(texte) {}

    // The first tab or line feed at or after i, or the text's size (i
    // itself when past it); i only moves on from one call to the next.
    std::size_t apres(std::size_t i)
    {
        if (i >= texte_.size())
            return i;
        for (;;) {
            const std::size_t bloc = i & ~std::size_t(63);
            if (bloc != bloc_)
                charge(bloc);
            if (const std::uint64_t reste = masque_ >> (i - bloc))
                return i + std::size_t(__builtin_ctzll(reste));
            i = bloc + 64;
            if (i >= texte_.size())
                return texte_.size();
        }
    }

private:
    void charge(std::size_t bloc)
    {
        bloc_ = bloc;
        const char* const p = texte_.data() + bloc;
        const std::size_t n = std::min<std::size_t>(64, texte_.size() - bloc);
        if (n == 64) {
            masque_ = fins_d_enonces_64(p);
            return;
        }
        masque_ = 0;
        for (std::size_t k = 0; k < n; ++k)
            masque_ |= std::uint64_t(p[k] == '\t' || p[k] == '\n') << k;
    }

    std::string_view texte_;
    std::size_t bloc_ = std::size_t(-1);  // the first character of the block in masque_
    std::uint64_t masque_ = 0;
};

#endif
