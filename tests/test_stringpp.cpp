// The string conversions and helpers of the utility layer.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <sstream>

#include "util/Stringpp.h"
#include "util/list.h"

namespace {

// Checks the text-to-number conversions, the number writers, the substring helpers and the list
// functions, mostly through tables of inputs and expected values. The tables dwell on odd input:
// stray characters and overflow give a defined number, not an error. The tests share no state.
TEST(Stringpp, Stol)
{
    // Each character adds its code minus that of "0" to ten times the sum so far; only a leading
    // "-" is a sign. In "--5" the second "-" is worth -3, so the sum is -30 + 5 = -25, negated to
    // 25.
    const struct { const char* texte; std::int32_t valeur; } cas[] = {
        {"42", 42}, {"-12", -12}, {"-", 0}, {"", 0}, {"0", 0},
        {"1A", 27},                          // a letter counts by its code
        {"+5", -45},                         // "+" is a digit worth -5
        {"4294967291", -5},                  // wraps around modulo 2^32
        {"2147483648", std::int32_t(0x80000000u)},
        {"-2147483648", std::int32_t(0x80000000u)},
        {"99999999999", std::int32_t(99999999999LL & 0xFFFFFFFF)},
        {"--5", -((('-' - '0') * 10) + 5)},  // the second "-" is a digit
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(Stol(c.texte), c.valeur);
    }
}

TEST(Stringpp, Stouhex)
{
    // A stray character still takes up a digit's place: "1g" is 1 * 16 + 0 = 16.
    const struct { const char* texte; std::uint32_t valeur; } cas[] = {
        {"", 0}, {"1F", 31}, {"ff", 255}, {"Ab", 0xAB},
        {"1_0", 256},                   // "_", like any stray character, is a 0 digit
        {"1g", 16},
        {"FFFFFFFF", 4294967295u},
        {"123456789", 0x23456789u},     // higher bits are lost
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(Stouhex(c.texte), c.valeur);
    }
}

TEST(Stringpp, Stoubin)
{
    // "1a" is 1 * 2 + 49 = 51, as "a" lies 49 codes after "0".
    const struct { std::string texte; std::uint32_t valeur; } cas[] = {
        {"", 0}, {"101", 5}, {"0", 0},
        {"2", 2},                       // not rejected: adds its code difference
        {"1a", 2 + ('a' - '0')},
        {std::string(33, '1'), 0xFFFFFFFFu},  // wraps around
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(Stoubin(c.texte), c.valeur);
    }
}

TEST(Stringpp, unslong2S)
{
    EXPECT_EQ(unslong2S(0), "0");
    EXPECT_EQ(unslong2S(7), "7");
    EXPECT_EQ(unslong2S(1000), "1000");
    EXPECT_EQ(unslong2S(4294967295ul), "4294967295");
}

TEST(Stringpp, EcritHex)
{
    // chiffres is a minimum width: zeros pad up to it, but 0x1D4C0 keeps its five digits when four
    // are asked for.
    const struct {
        std::uint32_t valeur;
        int chiffres;
        const char* attendu;
    } cas[] = {{0, 1, "0"}, {0, 4, "0000"}, {0x2C, 2, "2C"}, {0xFE, 4, "00FE"},
               {0x1D4C0, 4, "1D4C0"}, {0xFFFFFFFF, 2, "FFFFFFFF"}};
    for (const auto& c : cas) {
        // Eight characters hold any 32-bit value but leave no room for a final nul, so the string
        // below is bounded by what ecrit_hex returns.
        char texte[8];
        EXPECT_EQ(std::string(texte, ecrit_hex(texte, c.valeur, c.chiffres)), c.attendu) << c.valeur;
    }
}

TEST(Stringpp, AvantApresEtRecherche)
{
    EXPECT_EQ(my_before("abc", 5), "abc");
    EXPECT_EQ(my_before("abc", 2), "ab");
    EXPECT_EQ(my_before("abc", 0), "");
    EXPECT_EQ(my_before("abc", -1), "");
    EXPECT_EQ(my_after("abc", 0), "abc");
    EXPECT_EQ(my_after("abc", 1), "bc");
    EXPECT_EQ(my_after("abc", 3), "");
    EXPECT_EQ(my_after("abc", 10), "");
    EXPECT_EQ(find("a.qn.old", ".qn"), 1u);
    EXPECT_EQ(find("dir.qn/prog.qn", ".qn"), 3u);
    EXPECT_EQ(find("prog", ".qn"), std::string::npos);
    // Converted to int, npos becomes -1.
    EXPECT_EQ(int(find("prog", ".qn")), -1);
    EXPECT_EQ(find("abc", ""), 0u);
    EXPECT_EQ(find("", ""), 0u);
}

TEST(Stringpp, StoaCopieToutJusquAuNul)
{
    // The explicit length keeps the text after the embedded nul.
    const std::string texte("a%b\0c", 5);
    // The caller owns the array, and unique_ptr<char[]> frees it with delete[].
    std::unique_ptr<char[]> copie(Stoa(texte));
    // Six characters are compared: the five of the text, embedded nul included, and the final nul.
    EXPECT_EQ(std::string(copie.get(), 6), std::string("a%b\0c\0", 6));
    std::unique_ptr<char[]> vide(Stoa(""));
    EXPECT_EQ(vide[0], '\0');
}

TEST(Liste, AppartenanceEtEcriture)
{
    const std::list<int> l{3, 1, 4};
    EXPECT_TRUE(item_in(l, 4));
    EXPECT_FALSE(item_in(l, 5));
    EXPECT_FALSE(item_in(std::list<int>{}, 0));

    std::ostringstream os;
    os << l;
    EXPECT_EQ(os.str(), "(3, 1, 4)");
    std::ostringstream vide;
    vide << std::list<std::string>{};
    EXPECT_EQ(vide.str(), "()");
}

}  // namespace
