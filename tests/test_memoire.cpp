// The companion programs' heap: once prepared, a large block comes from
// the heap itself, in memory marked for huge pages (glibc would map it on
// its own, page by page).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modele/memoire.h"

#if defined(__SANITIZE_ADDRESS__)
#define SOUS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOUS_SANITIZER 1
#endif
#endif

namespace {

// The flags of the mapping that holds a, as /proc/self/smaps gives them
// ("rd wr mr mw me ac hg"), or "" when no mapping holds it.
[[maybe_unused]] std::string drapeaux_de(const void* a)
{
    const auto adresse = reinterpret_cast<std::uintptr_t>(a);
    std::ifstream smaps("/proc/self/smaps");
    std::string ligne;
    bool dedans = false;
    while (std::getline(smaps, ligne)) {
        std::uintptr_t debut = 0, fin = 0;
        char tiret = 0;
        if (std::sscanf(ligne.c_str(), "%lx%c%lx", &debut, &tiret, &fin) == 3 && tiret == '-')
            dedans = debut <= adresse && adresse < fin;
        else if (dedans && ligne.rfind("VmFlags:", 0) == 0)
            return ligne.substr(8) + " ";
    }
    return "";
}

}  // namespace

TEST(Memoire, UnGrandBlocVientDuTasSurGrandesPages)
{
#if defined(SOUS_SANITIZER) || !defined(__GLIBC__)
    GTEST_SKIP() << "not glibc's allocator";
#else
    if (!std::ifstream("/proc/self/smaps"))
        GTEST_SKIP() << "no /proc/self/smaps";
    tas_en_grandes_pages();
    void* grand = std::malloc(std::size_t(8) << 20);
    ASSERT_NE(grand, nullptr);
    EXPECT_NE(drapeaux_de(grand).find(" hg "), std::string::npos) << drapeaux_de(grand);
    std::free(grand);
#endif
}
