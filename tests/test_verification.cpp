// The verifier against quarn: on every source, quarn stops exactly when
// the verifier finds an error, on one of the verifier's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "modele/verification.h"
#include "tests/proprietes.h"

namespace {

std::vector<std::string> sources_du_projet()
{
    std::vector<std::string> textes;
    for (const char* dossier : {"examples", "tests/e2e/cas", "tests/outils/verifie"})
        for (const auto& entree : std::filesystem::directory_iterator(std::string(QUARN_SOURCES) + "/" + dossier))
            if (entree.path().extension() == ".qn") {
                std::ifstream f(entree.path(), std::ios::binary);
                textes.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            }
    return textes;
}

TEST(Accord, ExemplesEtFixtures)
{
    const std::vector<std::string> textes = sources_du_projet();
    ASSERT_GT(textes.size(), 40u);
    for (const std::string& texte : textes)
        EXPECT_EQ(accord_avec_quarn(texte), "") << texte;
}

TEST(Accord, SourcesEngendreesEtMutees)
{
    std::mt19937 alea(12);
    const std::vector<std::string> graines = sources_du_projet();
    for (int i = 0; i < 3000; ++i) {
        const std::string engendree = source_engendree(alea);
        ASSERT_EQ(accord_avec_quarn(engendree), "") << engendree;
        const std::string mutee = source_mutee(graines[std::size_t(i) % graines.size()], alea);
        ASSERT_EQ(accord_avec_quarn(mutee), "") << mutee;
    }
}

// The statement of each error is where quarn would name it, also for a
// statement ended by a tab, whose record counts the line before it.
TEST(Verification, EnonceDesErreurs)
{
    const verification v = verifie("DUP\tPUSH fin:\nEND\n");
    ASSERT_EQ(v.erreurs, 1);
    EXPECT_EQ(v.messages[0].origine, probleme::etiquette_introuvable);
    EXPECT_EQ(v.messages[0].debut_enonce, 4);
    EXPECT_EQ(v.messages[0].position, 9);
}

}  // namespace
