// The verifier against quarn: on every source, quarn stops exactly when
// the verifier finds an error, on one of the verifier's errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "modele/analyse.h"
#include "modele/desassemblage.h"
#include "modele/listage.h"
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
    for (const std::string& texte : textes) {
        const source_analysee v = analyse(texte);
        EXPECT_EQ(accord_avec_quarn(texte, v), "") << texte;
        EXPECT_EQ(messages_ecrits(texte, v, false), "") << texte;
        EXPECT_EQ(analyse_allegee_fidele(texte, v), "") << texte;
        EXPECT_EQ(messages_recus_fideles(texte, v), "") << texte;
    }
}

TEST(Accord, SourcesEngendreesEtMutees)
{
    std::mt19937 alea(12);
    const std::vector<std::string> graines = sources_du_projet();
    for (int i = 0; i < 3000; ++i) {
        const std::string engendree = source_engendree(alea);
        const std::string mutee = source_mutee(graines[std::size_t(i) % graines.size()], alea);
        for (const std::string& texte : {engendree, mutee}) {
            const source_analysee v = analyse(texte);
            ASSERT_EQ(accord_avec_quarn(texte, v), "") << texte;
            ASSERT_EQ(messages_ecrits(texte, v, i % 2 == 1), "") << texte;
            ASSERT_EQ(analyse_allegee_fidele(texte, v), "") << texte;
            ASSERT_EQ(messages_recus_fideles(texte, v), "") << texte;
            options_analyse une_erreur;
            une_erreur.limite_erreurs = 1;
            const source_analysee w = analyse(texte, une_erreur);
            ASSERT_EQ(analyse_allegee_fidele(texte, w, 1), "") << texte;
            ASSERT_EQ(messages_recus_fideles(texte, w, 1), "") << texte;
        }
    }
}

// The statement of each error is where quarn would name it, also for a
// statement ended by a tab, whose record counts the line before it.
TEST(Verification, EnonceDesErreurs)
{
    const source_analysee v = analyse("DUP\tPUSH fin:\nEND\n");
    ASSERT_EQ(v.erreurs, 1);
    EXPECT_EQ(v.messages[0].origine, probleme::etiquette_introuvable);
    EXPECT_EQ(v.messages[0].debut_enonce, 4);
    EXPECT_EQ(v.messages[0].position, 9);
}

// The reader hands the scanner every comment shortened: each message must
// still point into the source as written, after thousands of comments
// (more than the reader keeps before it forgets the oldest), one or
// several on a line, before and after the offending text.
TEST(Verification, PositionsApresDesCommentairesRaccourcis)
{
    std::string texte;
    std::vector<long> attendues;
    for (int i = 0; i < 12000; ++i) {
        const std::string commentaire = "/*" + std::string(std::size_t(i % 37), 'c') + "*/";
        texte += i % 3 == 0 ? commentaire + " " + commentaire + "\tPUSHI " : "  PUSHI ";
        attendues.push_back(long(texte.size()));
        texte += "300";
        texte += i % 2 == 0 ? "\t" + commentaire + "\n" : "\n";
    }
    texte += "END\n";
    const source_analysee v = analyse(texte);
    ASSERT_EQ(v.messages.size(), attendues.size());
    for (std::size_t i = 0; i < attendues.size(); ++i)
        ASSERT_EQ(v.messages[i].position, attendues[i]) << "message " << i;
}

}  // namespace

namespace {

// The listing and the disassembler against quarn's machine file.
TEST(ListeEtDesassemblage, SurLesSourcesDuProjetEtEngendrees)
{
    std::mt19937 alea(13);
    std::vector<std::string> textes = sources_du_projet();
    for (int i = 0; i < 2000; ++i)
        textes.push_back(source_engendree(alea));
    int assembles = 0;
    for (const std::string& texte : textes) {
        ASSERT_EQ(liste_egale_machine(texte), "") << texte;
        const assemblage a = assemble_texte(texte);
        if (a.probleme)
            continue;
        ++assembles;
        ASSERT_EQ(aller_retour(a.machine), "") << texte;
    }
    EXPECT_GT(assembles, 200);
}

// The line numbers of the rows, as "%6u" writes them, past a million lines
// too: the rows count their numbers up rather than write them afresh.
TEST(ListeEtDesassemblage, NumerosDeLignesAuDelaDUnMillion)
{
    std::string texte(999997, '\n');
    texte += "NOP\nNOP\tNOP\n\nNOP\nEND\n";
    const source_analysee a = analyse(texte);
    ASSERT_EQ(a.erreurs, 0);
    std::ostringstream ecrit;
    liste(ecrit, texte, a);
    std::istringstream rangees(ecrit.str());
    std::vector<long> numeros;  // the line of every row
    for (long n = 1; n <= 999997; ++n)
        numeros.push_back(n);
    for (const long n : {999998, 999999, 999999, 1000000, 1000001, 1000002})
        numeros.push_back(n);
    std::string rangee;
    for (const long n : numeros) {
        ASSERT_TRUE(std::getline(rangees, rangee));
        char attendu[16];
        const int longueur = std::snprintf(attendu, sizeof attendu, "%6ld", n);
        ASSERT_EQ(rangee.substr(0, std::size_t(longueur)), attendu) << rangee;
        ASSERT_TRUE(rangee.size() == std::size_t(longueur) || rangee.compare(std::size_t(longueur), 2, "  ") == 0)
            << rangee;
    }
    ASSERT_TRUE(std::getline(rangees, rangee));
    EXPECT_EQ(rangee, "");  // then the label table
}

// Any bytes: a refusal with a reason, or a source that gives them back.
TEST(ListeEtDesassemblage, OctetsQuelconques)
{
    std::mt19937 alea(14);
    int relus = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string octets(std::size_t(std::uniform_int_distribution<int>(0, 40)(alea)), '\0');
        for (char& c : octets)
            c = char(std::uniform_int_distribution<int>(0, i % 2 ? 27 : 255)(alea));
        if (octets.size() >= 2 && i % 3 != 0) {  // mostly a right length field
            octets[0] = char(octets.size() >> 8);
            octets[1] = char(octets.size() & 0xFF);
        }
        ASSERT_EQ(desassemblage_sur(octets), "");
        relus += desassemble(octets).reussi;
    }
    EXPECT_GT(relus, 300);
}

}  // namespace

// Each input the fuzz targets ever failed on, in tests/regressions/ under
// the name of its target, checked against that target's properties.
TEST(Regressions, EntreesDesCiblesDuFuzzer)
{
    const std::string racine = std::string(QUARN_SOURCES) + "/tests/regressions/";
    const std::vector<std::pair<const char*, std::string (*)(const std::string&)>> cibles = {
        {"lectures", [](const std::string& e) { return lectures_identiques(e) + traces_identiques(e); }},
        {"accord",
         [](const std::string& e) {
             const std::string texte = deplie(e);
             const source_analysee v = analyse(texte);
             return accord_avec_quarn(texte, v) + messages_ecrits(texte, v, e.size() % 2 == 1);
         }},
        {"liste", [](const std::string& e) { return listage_et_relecture(e); }},
        {"desassemble", [](const std::string& e) { return desassemblage_sur(e); }},
    };
    int entrees = 0;
    for (const auto& [cible, propriete] : cibles) {
        if (!std::filesystem::is_directory(racine + cible))
            continue;
        for (const auto& fichier : std::filesystem::directory_iterator(racine + cible)) {
            std::ifstream f(fichier.path(), std::ios::binary);
            const std::string entree{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
            EXPECT_EQ(propriete(entree), "") << fichier.path();
            ++entrees;
        }
    }
    EXPECT_GT(entrees, 0);
}

namespace {

// What a process of its own answers about texte: forked before the test
// has analysed anything, so that nothing left by an earlier analysis can
// reach it.
std::string dans_un_processus_neuf(const std::string& texte)
{
    int tuyau[2];
    if (pipe(tuyau) != 0)
        return "(no pipe)";
    const pid_t fils = fork();
    if (fils == 0) {
        close(tuyau[0]);
        const std::string e = empreinte(texte);
        for (std::size_t ecrits = 0; ecrits < e.size();) {
            const ssize_t n = write(tuyau[1], e.data() + ecrits, e.size() - ecrits);
            if (n <= 0)
                _exit(1);
            ecrits += std::size_t(n);
        }
        _exit(0);
    }
    close(tuyau[1]);
    std::string lu;
    char bloc[1 << 14];
    for (ssize_t n; (n = read(tuyau[0], bloc, sizeof bloc)) > 0;)
        lu.append(bloc, std::size_t(n));
    close(tuyau[0]);
    int statut = 0;
    waitpid(fils, &statut, 0);
    return WIFEXITED(statut) && WEXITSTATUS(statut) == 0 ? lu : "(the process failed)";
}

// Any number of analyses, assemblies, listings and disassemblies in one
// process, in any order, each answer exactly that of a fresh process.
TEST(Coeur, AnalysesRepeteesCommeDansUnProcessusNeuf)
{
    std::mt19937 alea(21);
    std::vector<std::string> textes = sources_du_projet();
    const std::size_t graines = textes.size();
    for (int i = 0; i < 1000; ++i) {
        textes.push_back(source_engendree(alea));
        textes.push_back(source_mutee(textes[std::size_t(i) % graines], alea));
    }
    std::vector<std::string> attendues;
    for (const std::string& texte : textes)
        attendues.push_back(dans_un_processus_neuf(texte));

    std::vector<std::size_t> ordre;
    for (std::size_t i = 0; i < textes.size(); ++i)
        ordre.insert(ordre.end(), {i, i});  // each twice
    std::shuffle(ordre.begin(), ordre.end(), alea);
    for (const std::size_t i : ordre)
        ASSERT_EQ(empreinte(textes[i]), attendues[i]) << textes[i];
}

}  // namespace
