// The scanner: which tokens a text gives, with their texts and the line
// counter as each one is returned.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cctype>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "modele/lex_pile.h"
#include "modele/source.h"
#include "parse_pile.hpp"
#include "tests/proprietes.h"

namespace {

using testing::ExitedWithCode;

struct jeton {
    int code;
    std::string texte;
    int ligne;
    bool operator==(const jeton& j) const { return code == j.code && texte == j.texte && ligne == j.ligne; }
};

std::ostream& operator<<(std::ostream& os, const jeton& j)
{
    return os << "{" << j.code << ", \"" << j.texte << "\", " << j.ligne << "}";
}

// Every token of a text, up to the end of input (not included).
std::vector<jeton> jetons(const std::string& texte)
{
    std::istringstream entree(texte);
    std::ostringstream sortie;
    pileFlexLexer scanner(&entree, &sortie);
    std::vector<jeton> resultat;
    for (int code = scanner.yylex(); code != 0; code = scanner.yylex())
        resultat.push_back({code, scanner.YYText(), lineno()});
    EXPECT_EQ(std::string(scanner.YYText()), "");  // no text once the input has ended
    EXPECT_EQ(scanner.yylex(), 0);                 // and the end is final
    EXPECT_EQ(sortie.str(), "");                   // the scanner never writes
    return resultat;
}

constexpr int NL = TOKEN_NOUVLIGNE, NB = TOKEN_NOMBRE, ET = TOKEN_ETIQUETTE;

TEST(Scanner, Jetons)
{
    const struct { const char* nom; std::string texte; std::vector<jeton> attendus; } cas[] = {
        {"vide", "", {}},
        {"sans saut final", "PUSH 5", {{TOKEN_PUSH, "PUSH", 1}, {NB, "5", 1}}},
        {"sauts au debut", "\n\n\n", {{NL, "\n", 2}, {NL, "\n", 3}, {NL, "\n", 4}}},
        {"tabulation en debut", "\tPUSH 5\n",
         {{NL, "\t", 1}, {TOKEN_PUSH, "PUSH", 1}, {NB, "5", 1}, {NL, "\n", 2}}},
        {"tabulation entre", "PUSH\t5", {{TOKEN_PUSH, "PUSH", 1}, {NL, "\t", 1}, {NB, "5", 1}}},
        {"plus long jeton", "pushi 3", {{TOKEN_PUSHI, "pushi", 1}, {NB, "3", 1}}},
        {"or et org", "or org", {{TOKEN_OR, "or", 1}, {TOKEN_ORG, "org", 1}}},
        {"mot-cle contre nombre", "ADD ADD1 $BC BC bcd adda",
         {{TOKEN_ADD, "ADD", 1}, {NB, "ADD1", 1}, {NB, "$BC", 1}, {TOKEN_BC, "BC", 1}, {NB, "bcd", 1},
          {NB, "adda", 1}}},
        {"mot-cle colle", "PUSH5 PUSH-5",
         {{TOKEN_PUSH, "PUSH", 1}, {NB, "5", 1}, {TOKEN_PUSH, "PUSH", 1}, {NB, "-5", 1}}},
        {"etiquettes", "PUSH: PUSHI: boucle: 5: _:",
         {{ET, "PUSH:", 1}, {ET, "PUSHI:", 1}, {ET, "boucle:", 1}, {ET, "5:", 1}, {ET, "_:", 1}}},
        {"nombres", "-12 $1F %101 42 _ 3f %1012 12-3",
         {{NB, "-12", 1}, {NB, "$1F", 1}, {NB, "%101", 1}, {NB, "42", 1}, {NB, "_", 1}, {NB, "3f", 1},
          {NB, "%1012", 1}, {NB, "12", 1}, {NB, "-3", 1}}},
        {"etiquette puis instruction", "lab: PUSH 1",
         {{ET, "lab:", 1}, {TOKEN_PUSH, "PUSH", 1}, {NB, "1", 1}}},
        {"branchement", "BEQZ fin:", {{TOKEN_BEQZ, "BEQZ", 1}, {ET, "fin:", 1}}},
        {"commentaire glouton", "/* a */ PUSH 5 /* b */\nDUP",
         {{NL, "\n", 2}, {TOKEN_DUP, "DUP", 2}}},
        {"commentaire en fin", "PUSH 5 /* fin */\n",
         {{TOKEN_PUSH, "PUSH", 1}, {NB, "5", 1}, {NL, "\n", 2}}},
        {"commentaires extremes", "/**/ /* */ */", {}},
        {"espaces seuls", std::string(16000, ' ') + "\n", {{NL, "\n", 2}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(jetons(c.texte), c.attendus);
    }
}

TEST(Scanner, LeCompteurRepartAUn)
{
    jetons("\n\n");
    EXPECT_EQ(lineno(), 3);
    jetons("");
    EXPECT_EQ(lineno(), 1);
}

// One row per keyword of the instruction set, in both spellings: the
// scanner's keywords and the instruction table must not drift apart.
TEST(Scanner, MotsClesDuJeuDInstructions)
{
    for (const pile_instruction& i : jeu_instructions) {
        std::string minuscule = i.mnemonique;
        for (char& c : minuscule)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        SCOPED_TRACE(i.mnemonique);
        const std::vector<jeton> lus = jetons(std::string(i.mnemonique) + " " + minuscule);
        ASSERT_EQ(lus.size(), 2u);
        EXPECT_EQ(lus[0].code, lus[1].code);
        EXPECT_EQ(lus[0].texte, i.mnemonique);
        // The tokens follow the table's order, but for MULT and NEG.
        const int decalage = i.code == 10 ? 1 : i.code == 11 ? -1 : 0;
        EXPECT_EQ(lus[0].code, TOKEN_PUSH + i.code + decalage);
    }
    EXPECT_EQ(jetons("ORG org END end")[3].code, TOKEN_END);
    EXPECT_EQ(jetons("org")[0].code, TOKEN_ORG);
}

TEST(ScannerDeathTest, CaractereNonReconnu)
{
    const struct { std::string texte; std::string message; } cas[] = {
        {"\n\n\n\n\n\n\n\n\n\n\nPUSH x", "ERREUR ligne 12 : instruction non reconnue : x"},
        {"DUP\n\nPush 1", "ERREUR ligne 3 : instruction non reconnue : P"},
        {"ORGX", "ERREUR ligne 1 : instruction non reconnue : X"},
        {"loop", "ERREUR ligne 1 : instruction non reconnue : l"},  // "l" starts no token
        {"boucle", "ERREUR ligne 1 : instruction non reconnue : o"},
        {"0x1F", "ERREUR ligne 1 : instruction non reconnue : x"},
        {"$", "ERREUR ligne 1 : instruction non reconnue : $"},
        {"% 1", "ERREUR ligne 1 : instruction non reconnue : %"},
        {"--5", "ERREUR ligne 1 : instruction non reconnue : -"},
        {":", "ERREUR ligne 1 : instruction non reconnue : :"},
        {"/*/", "ERREUR ligne 1 : instruction non reconnue : /"},
        {"/* a\n*/", "ERREUR ligne 1 : instruction non reconnue : /"},  // one line at most
        {"/* a-b */", "ERREUR ligne 1 : instruction non reconnue : /"},
        {"/* \"a\" */", "ERREUR ligne 1 : instruction non reconnue : /"},
        {"/* \xc3\xa9 */", "ERREUR ligne 1 : instruction non reconnue : /"},
        {"DUP\r\n", "ERREUR ligne 1 : instruction non reconnue : \r"},
        {"\xe9", "ERREUR ligne 1 : instruction non reconnue : \xe9"},
        {std::string("a\0", 2), "ERREUR ligne 1 : instruction non reconnue : "},  // NUL shows as nothing
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EXIT(jetons(c.texte), ExitedWithCode(1),
                    testing::Eq(c.message + "\n\n        Est-ce une etiquette ?\n"));
    }
}

TEST(ScannerDeathTest, TamponPlein)
{
    EXPECT_EXIT(jetons(std::string(20000, ' ')), ExitedWithCode(2),
                testing::Eq("input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"));
}

// Both ways of reading give the same tokens, lines and outcome: on tokens
// around the 16383-character limit, of every kind, at the start and past
// flex's first buffer, and on generated sources. (One-character reads
// rescan a token from its start at every character: each long token costs
// a hundred million steps, so the offsets are few here; the end-to-end
// tests try more of them through the program.)
TEST(Scanner, LecturesParBlocsEtParCaracteres)
{
    const std::vector<std::pair<const char*, std::string (*)(std::size_t)>> formes = {
        {"espaces", [](std::size_t n) { return std::string(n, ' ') + "\n"; }},
        {"nombre", [](std::size_t n) { return "PUSH " + std::string(n, '1') + "\n"; }},
        {"etiquette", [](std::size_t n) { return std::string(n - 1, 'a') + ":\n"; }},
        {"commentaire", [](std::size_t n) { return "/*" + std::string(n - 4, 'x') + "*/\n"; }},
    };
    int interrompus = 0;
    for (const auto& [nom, forme] : formes)
        for (std::size_t n : {16383, 16384})
            for (std::size_t decalage : {0, 16385}) {
                SCOPED_TRACE(std::string(nom) + " " + std::to_string(n) + " at " + std::to_string(decalage));
                std::string texte;
                while (texte.size() + 100 < decalage)
                    texte += std::string(99, ' ') + "\n";
                texte += std::string(decalage - texte.size(), '\n') + forme(n) + "END\n";
                EXPECT_EQ(lectures_identiques(texte), "");
                interrompus += texte_interrompu(texte);
            }
    // Past the limit every kind stops; a label of 16383 characters passes.
    EXPECT_EQ(interrompus, 4 * 2 + 3 * 2);

    std::mt19937 alea(3);
    for (int i = 0; i < 300; ++i) {
        const std::string texte = source_engendree(alea);
        ASSERT_EQ(lectures_identiques(texte), "") << texte;
    }
}

}  // namespace
