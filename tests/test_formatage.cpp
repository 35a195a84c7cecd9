// The layout: a source before and after, and the properties of
// mise_en_page_fidele over the project's sources and generated ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "modele/formatage.h"
#include "tests/proprietes.h"

namespace {

// Analyses texte with its tokens kept, then hands text and analysis together to formate. The check
// on errors is an EXPECT, so a source in error fails the test yet still comes back laid out for
// comparison.
std::string met_en_page(std::string_view texte, bool minuscules = false)
{
    options_analyse o;
    o.jetons = true;
    const source_analysee a = analyse(texte, o);
    EXPECT_EQ(a.erreurs, 0) << texte;
    options_formatage f;
    f.minuscules = minuscules;
    return formate(texte, a, f);
}

}  // namespace

TEST(Formatage, AvantApres)
{
    // Tabs that indent or separate, a comment inside a statement, comments
    // alone at column 1 or not, runs of empty lines, text after END.
    const std::string avant =
        "\n\n/* en tete */\n"
        "\tORG $100\n"
        "debut:\t\t/* le debut */\n"
        "  pushi    5\tPUSH /* dedans */ debut:\n"
        "      /* seul, en retrait */\n\n\n\n"
        "une_etiquette_bien_plus_longue_que_trente_deux: /* loin */\n"
        "BT debut:   \n"
        "\tEND  du texte\tque quarn ne lit pas";
    // Statements start at column 9 and a comment after code at column 33: "debut:" is 6
    // characters, so 26 spaces follow. The 47-character label already runs past that column and
    // gets a single space. The comment inside PUSH moves behind its operand.
    const std::string apres =
        "/* en tete */\n"
        "        ORG $100\n"
        "debut:                          /* le debut */\n"
        "        PUSHI 5\n"
        "        PUSH debut:             /* dedans */\n"
        "        /* seul, en retrait */\n"
        "\n"
        "une_etiquette_bien_plus_longue_que_trente_deux: /* loin */\n"
        "        BT debut:\n"
        "        END  du texte\tque quarn ne lit pas\n";
    EXPECT_EQ(met_en_page(avant), apres);
    // A text already laid out must come back unchanged.
    EXPECT_EQ(met_en_page(apres), apres);
    EXPECT_EQ(met_en_page("push 1\nEND\n", true), "        push 1\n        end\n");
}

TEST(Formatage, FideleSurLesSourcesDuProjetEtEngendrees)
{
    std::vector<std::string> textes;
    for (const char* dossier : {"examples", "tests/e2e/cas", "tests/outils/verifie", "tests/outils/liste"})
        for (const auto& entree : std::filesystem::directory_iterator(std::string(QUARN_SOURCES) + "/" + dossier))
            if (entree.path().extension() == ".qn") {
                std::ifstream f(entree.path(), std::ios::binary);
                textes.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
    // Taken before the loop grows textes, so that the modulo below picks project sources only:
    // with 40 of them, i = 41 mutates the one at index 1. At least one must have been found, or
    // the modulo divides by zero.
    const std::size_t du_projet = textes.size();
    std::mt19937 alea(24);
    for (int i = 0; i < 3000; ++i) {
        textes.push_back(source_engendree(alea));
        textes.push_back(source_mutee(textes[std::size_t(i) % du_projet], alea));
    }
    int mis_en_page = 0;
    for (const std::string& texte : textes) {
        ASSERT_EQ(mise_en_page_fidele(texte), "") << texte;
        options_analyse o;
        o.jetons = true;
        mis_en_page += analyse(texte, o).erreurs == 0;
    }
    // mise_en_page_fidele also returns "" for a source with errors, so this count proves that
    // enough texts were really laid out.
    EXPECT_GT(mis_en_page, 500);
}
