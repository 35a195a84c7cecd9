#include "modele/memoire.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {
// The block that fills the heap up to its first huge page, kept for the
// life of the process.
void* cale = nullptr;
}  // namespace

void tas_en_grandes_pages(std::size_t reserve)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // Large blocks from the heap as well (glibc maps each one of its own
    // otherwise, page by page), and the heap kept once grown.
    constexpr int plus_grand_seuil = 32 << 20;  // the largest that glibc takes
    const int pad = int(reserve);
    if (cale != nullptr || mallopt(M_MMAP_THRESHOLD, plus_grand_seuil) == 0
        || mallopt(M_TRIM_THRESHOLD, 2 * pad) == 0 || mallopt(M_TOP_PAD, pad) == 0)
        return;
    // A block just larger than the heap's free top makes the heap grow by
    // the reserve, which is marked for huge pages before anything touches
    // it (a page touched before would keep its huge page in small ones).
    const std::size_t taille = mallinfo2().keepcost + 64;
    void* const bloc = std::malloc(taille);
    void* const sommet = sbrk(0);
    mallopt(M_TOP_PAD, 128 << 10);  // glibc's own, past the reserve
    if (bloc == nullptr)
        return;
    constexpr std::uintptr_t grande_page = std::uintptr_t(2) << 20;
    const std::uintptr_t adresse = reinterpret_cast<std::uintptr_t>(bloc);
    // (Past the block: the header of the heap's top.)
    const std::uintptr_t debut = (adresse + taille + 64 + grande_page - 1) & ~(grande_page - 1);
    const std::uintptr_t fin = reinterpret_cast<std::uintptr_t>(sommet) & ~(grande_page - 1);
    std::free(bloc);
    if (sommet == reinterpret_cast<void*>(-1) || fin <= debut)
        return;  // the heap did not grow here: nothing to mark
    madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
    // In the block's place, a block that ends where the huge pages begin,
    // never freed nor touched: what the program asks for next starts there.
    // (A block's header takes the two words before it, and glibc rounds a
    // request up by one word to sixteen bytes.)
    void* const c = std::malloc(debut - adresse - 2 * sizeof(std::size_t));
    if (c == bloc)
        cale = c;
    else
        std::free(c);  // taken from elsewhere: no gain, no harm
#else
    (void)reserve;
#endif
}

void termine(int statut)
{
    std::cout.flush();
    std::cerr.flush();
    std::exit(statut);
}
