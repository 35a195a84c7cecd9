// The scanner: which tokens a text gives, with their texts and the line
// counter as each one is returned.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cctype>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "modele/caracteres.h"
#include "modele/lex_pile.h"
#include "parse_pile.hpp"
#include "tests/proprietes.h"

namespace {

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

// Hears of every problem and lets the scan go on, as the tools do.
class tout_entendre : public rapporteur {
public:
    bool signale(const diagnostic&) override { return true; }
};

// Every token of a text, up to the end of input (not included); the
// scanner's first problem, when rapport is given, stops the scan as it
// stops quarn.
std::vector<jeton> jetons(const std::string& texte, premier_probleme_seul* rapport = nullptr)
{
    std::istringstream entree(texte);
    std::ostringstream sortie;
    tout_entendre a_defaut;
    pileFlexLexer scanner(&entree, &sortie, rapport != nullptr ? static_cast<rapporteur&>(*rapport) : a_defaut);
    std::vector<jeton> resultat;
    for (int code = scanner.yylex(); code != 0 && !scanner.arrete(); code = scanner.yylex())
        resultat.push_back({code, scanner.YYText(), scanner.lineno()});
    if (!scanner.arrete()) {
        EXPECT_EQ(std::string(scanner.YYText()), "");  // no text once the input has ended
        EXPECT_EQ(scanner.yylex(), 0);                 // and the end is final
    }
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

// Each scanner counts its own lines from 1: two scans side by side keep
// their counters apart.
TEST(Scanner, ChaqueScannerCompteSesLignes)
{
    std::istringstream a("\n\n\nDUP"), b("DUP\n");
    std::ostringstream sortie;
    premier_probleme_seul rapport;
    pileFlexLexer scanner_a(&a, &sortie, rapport), scanner_b(&b, &sortie, rapport);
    EXPECT_EQ(scanner_b.lineno(), 1);
    scanner_a.yylex();
    scanner_a.yylex();
    EXPECT_EQ(scanner_a.lineno(), 3);
    EXPECT_EQ(scanner_b.yylex(), TOKEN_DUP);
    EXPECT_EQ(scanner_b.lineno(), 1);
    scanner_b.yylex();
    EXPECT_EQ(scanner_b.lineno(), 2);
    EXPECT_EQ(scanner_a.lineno(), 3);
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

// quarn's message for each; the scan stops at the character, which it
// hands over as a token no rule takes.
TEST(Scanner, CaractereNonReconnu)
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
        premier_probleme_seul rapport;
        jetons(c.texte + " DUP\nDUP", &rapport);
        ASSERT_TRUE(rapport.trouve);
        EXPECT_EQ(message_quarn(rapport.premier), c.message + "\n\n        Est-ce une etiquette ?");
        EXPECT_EQ(statut_quarn(rapport.premier), 1);
    }
}

TEST(Scanner, TamponPlein)
{
    premier_probleme_seul rapport;
    EXPECT_EQ(jetons(std::string(20000, ' ') + "DUP", &rapport).size(), 0u);
    ASSERT_TRUE(rapport.trouve);
    EXPECT_EQ(message_quarn(rapport.premier), "input buffer overflow, can't enlarge buffer because scanner uses REJECT");
    EXPECT_EQ(statut_quarn(rapport.premier), 2);
}

// The character classes written once for the library are those of the
// scanner's patterns: a comment takes exactly the comment characters, a
// label exactly the label characters, a number exactly its digits.
TEST(Scanner, ClassesDeCaracteres)
{
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const std::string octet(1, char(c));
        const std::vector<jeton> commentaire = jetons("/*" + octet + "*/");
        EXPECT_EQ(commentaire.empty(), caractere_commentaire(static_cast<unsigned char>(c)));
        if (c == '\n' || c == '\t')
            continue;
        const std::vector<jeton> etiquette = jetons("X" + octet + ":");
        EXPECT_EQ(etiquette.size() == 1 && etiquette[0].code == TOKEN_ETIQUETTE,
                  caractere_d_etiquette(static_cast<unsigned char>(c)));
        const std::vector<jeton> nombre = jetons("$" + octet);
        EXPECT_EQ(nombre.size() == 1 && nombre[0].code == TOKEN_NOMBRE, chiffre_de_nombre(static_cast<unsigned char>(c)));
    }
}

// The scans sixteen bytes at a time give what their portable twins give,
// at every length and alignment, on every byte.
TEST(Caracteres, JumeauxPortables)
{
    std::mt19937 alea(5);
    std::string texte(4096, ' ');
    for (char& c : texte)
        c = char(alea() % 4 == 0 ? alea() % 256 : " a*/\t\n-"[alea() % 7]);
    for (std::size_t debut = 0; debut < 64; ++debut)
        for (std::size_t longueur : {0, 1, 15, 16, 17, 100, 1000, 4000 - 64}) {
            const char* a = texte.data() + debut;
            const char* b = a + longueur;
            EXPECT_EQ(fin_des_caracteres_de_commentaire(a, b), fin_des_caracteres_de_commentaire_portable(a, b));
            EXPECT_EQ(compte_octets(a, b, '\n', '\t'), compte_octets_portable(a, b, '\n', '\t'));
            EXPECT_EQ(fins_d_enonces_64(a), fins_d_enonces_64_portable(a));
        }
    const std::string commentable(300, 'x');
    EXPECT_EQ(fin_des_caracteres_de_commentaire(commentable.data(), commentable.data() + 300), commentable.data() + 300);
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

// quarn's own run, whose reader hands runs of empty lines over as one line
// feed, gives the trace, the records and the message of one-character
// reads: on runs of blank and comment-only lines at the start, the end and
// across the reader's blocks, on lines too long to fold, and on generated
// sources.
TEST(Scanner, LignesVidesRegroupees)
{
    std::string long_commentaire = "/*" + std::string(16400, 'c') + "*/\n";
    const std::vector<std::string> textes = {
        "\n\n  \n/* a */ /* b */\n   \nDUP\n\n\n/* c */\nEND\n",
        "/* x */\n\n\n",                    // no END
        "\n\n/* */\tDUP\n\n PUSH 1 /* d */\n\n\nEND",
        "\n" + std::string(20000, ' ') + "\nEND\n",  // a line of spaces past the limit
        "\n\n" + long_commentaire + "\n\nEND\n",   // a comment past the limit
        "\n/* e \n\n/* - */\n\nEND\n",       // comments the scanner refuses
        std::string(200000, '\n') + "DUP\n" + std::string(70000, '\n') + "END\n",  // past the reader's blocks
    };
    for (const std::string& texte : textes)
        EXPECT_EQ(traces_identiques(texte), "") << texte.substr(0, 200);
    std::mt19937 alea(8);
    for (int i = 0; i < 1000; ++i) {
        std::string texte = source_engendree(alea);
        for (std::size_t p = texte.find('\n'); p != std::string::npos && p < 400; p = texte.find('\n', p + 2))
            if (alea() % 3 == 0)
                texte.insert(p, alea() % 2 ? "\n\n" : "\n  /* vide */\n");
        ASSERT_EQ(traces_identiques(texte), "") << texte;
    }
}

}  // namespace
