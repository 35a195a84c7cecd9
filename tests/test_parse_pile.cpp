// The grammar: the records it builds, the trace it writes and its syntax
// errors.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <memory>
#include <sstream>

#include "modele/lex_pile.h"
#include "parse_pile.hpp"

namespace {

// Runs the lexer and the parser over a source held in a string and checks what they yield: the
// list of line records, the trace text and the first reported problem. analyse_texte does one
// complete parse per call, with its own scanner, parser and log, so the cases share no state. The
// tests compare records with ==, the trace whole or by its start and end, and the problem through
// its message and status.
struct analyse {
    std::list<pile_tpe_ligne> lignes;
    std::string trace;
    premier_probleme_seul rapport;  // quarn's: the first problem stops the parse
};

analyse analyse_texte(const std::string& texte)
{
    analyse a;
    std::istringstream entree(texte);
    std::ostringstream journal;
    pileFlexLexer scanner(&entree, &journal, a.rapport);
    class_pile_parser parser;
    parser.plexer = &scanner;
    const int resultat = parser.parse(journal);
    // The unique_ptr takes over the program left in pmodule_parse and deletes it on return. The
    // pointer may be null, and lignes then stays empty.
    std::unique_ptr<pile_tpen_fichier> programme(parser.pmodule_parse);
    // The parser's result and the report must agree: 0 exactly when no problem was recorded.
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_EQ(resultat == 0, !a.rapport.trouve);
    if (programme != nullptr)
        a.lignes = programme->sequence();
    a.trace = journal.str();
    return a;
}

TEST(Grammaire, ExempleTravaille)
{
    // A record's number is read after its line feed has been counted, so ORG, on the first line,
    // gets 2.
    const analyse a = analyse_texte("ORG 10\nboucle:\nPUSH 5\n\nBEQZ boucle:\nDUP\nEND\n");
    EXPECT_EQ(a.lignes, (std::list<pile_tpe_ligne>{
                            {2, LIGNE_DIRECTIVE, DIRECTIVE_ORG, "10"},
                            {3, LIGNE_ETIQUETTE, 3, "boucle:"},
                            {4, LIGNE_INSTRUCTION, 0, "5"},
                            {5, LIGNE_COMMENTAIRE, 2, ""},
                            {6, LIGNE_INSTRUCTION, 20, "boucle:"},
                            {7, LIGNE_INSTRUCTION, 3, ""},
                        }));
    // The trace follows the reductions from the bottom up: for "PUSH 5" the mnemonic, then the
    // operand, then the whole instruction, and "1,2" once the record joins the list.
    EXPECT_EQ(a.trace,
              "1 --> generation liste vide ligne\n"
              "5 --> directive ORG\n6 --> 10\n3,2 --> adressage direct\n2,2 --> directive\n"
              "1,2 --> ajoute ligne liste\n"
              "7 --> boucle:\n2,4 --> ETIQUETTE\n1,2 --> ajoute ligne liste\n"
              "4 --> instruction PUSH\n6 --> 5\n3,2 --> adressage direct\n2 --> instruction\n"
              "1,2 --> ajoute ligne liste\n"
              "2,5 --> LIGNE VIDE\n1,2 --> ajoute ligne liste\n"
              "4,22 --> instruction BEQZ\n7 --> boucle:\n3,3 --> etiquette\n2 --> instruction\n"
              "1,2 --> ajoute ligne liste\n"
              "4,4 --> instruction DUP\n3 --> aucune adresse\n2 --> instruction\n"
              "1,2 --> ajoute ligne liste\n"
              "0 --> parsing termine\n");
}

// Each mnemonic in both spellings gives its instruction code and its trace
// line, with the sublaws of the log's format.
TEST(Grammaire, ChaqueInstruction)
{
    // Indexed by instruction code. The sublaws can't be computed from the codes, since some
    // repeat: codes 9 and 10 both give 10.
    const int sous_lois[28] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 10, 11, 11, 12,
                               12, 17, 12, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    for (const pile_instruction& i : jeu_instructions) {
        SCOPED_TRACE(i.mnemonique);
        std::string minuscule = i.mnemonique;
        // The cast matters: tolower is undefined for a negative char.
        for (char& c : minuscule)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const analyse a = analyse_texte(std::string(i.mnemonique) + " 7\n" + minuscule + "\nEND");
        EXPECT_EQ(a.lignes, (std::list<pile_tpe_ligne>{{2, LIGNE_INSTRUCTION, i.code, "7"},
                                                        {3, LIGNE_INSTRUCTION, i.code, ""}}));
        // Sublaw 1 is left out of the log: PUSH gives "4", BEQZ, code 20, gives "4,22".
        const std::string loi = sous_lois[i.code] == 1 ? "4" : "4," + std::to_string(sous_lois[i.code]);
        EXPECT_THAT(a.trace, testing::StartsWith("1 --> generation liste vide ligne\n" + loi
                                                 + " --> instruction " + i.mnemonique + "\n"));
    }
}

TEST(Grammaire, Lignes)
{
    // A tab ends a statement like a line feed but doesn't raise the line number. In the tab case
    // the comment, the empty statement before the tab and DUP all get 2, and DROP, ended by the
    // line feed, gets 3. END itself makes no record.
    const struct { const char* nom; std::string texte; std::list<pile_tpe_ligne> lignes; } cas[] = {
        {"END seul", "END", {}},
        {"END sans saut final", "DUP\nEND", {{2, 0, 3, ""}}},
        {"rien n'est lu apres END", "END\nPush \x01 @@@\n", {}},
        {"operandes telles qu'ecrites", "PUSH $1F\nPUSH %101\nPUSH -12\nBT fin:\nADD 7\nEND\n",
         {{2, 0, 0, "$1F"}, {3, 0, 0, "%101"}, {4, 0, 0, "-12"}, {5, 0, 26, "fin:"}, {6, 0, 8, "7"}}},
        {"ORG", "ORG\nORG fin:\nPUSH\nEND", {{2, 1, 0, ""}, {3, 1, 0, "fin:"}, {4, 0, 0, ""}}},
        {"commentaires et tabulations", "/* x */\n\tDUP\tDROP\nEND",
         {{2, 2, 2, ""}, {2, 2, 2, ""}, {2, 0, 3, ""}, {3, 0, 5, ""}}},
        {"dixieme ligne", "\n\n\n\n\n\n\n\n\nNOP\nEND", {{2, 2, 2, ""}, {3, 2, 2, ""}, {4, 2, 2, ""},
         {5, 2, 2, ""}, {6, 2, 2, ""}, {7, 2, 2, ""}, {8, 2, 2, ""}, {9, 2, 2, ""}, {10, 2, 2, ""},
         {11, 0, 27, ""}}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(analyse_texte(c.texte).lignes, c.lignes);
    }
}

// The report of a syntax error, and the parse stops there; the trace
// reaches the log up to the token that could not be used, although the log
// is buffered, and no further.
TEST(Grammaire, ErreursDeSyntaxe)
{
    // The end of the message when the input runs out before END; jeton builds the one for a token
    // that does not fit.
    const std::string fin = "La fin de programme \"END\" est peut-etre manquante ?\n";
    auto jeton = [](const std::string& texte) {
        return "  tentative de decodage de la chaine debutant par \"" + texte + "\"\n"
               "  peut-etre est-ce une etiquette ne finissant pas par \":\" ?\n";
    };
    const struct { const char* nom; std::string texte; int ligne; std::string suite; std::string trace; } cas[] = {
        {"fichier vide", "", 1, fin, "1 --> generation liste vide ligne\n"},
        {"sans END", "DUP\n\nDUP\n\n", 5, fin, "2,5 --> LIGNE VIDE\n1,2 --> ajoute ligne liste\n"},
        {"derniere ligne sans saut", "PUSH 5", 1, fin, "6 --> 5\n3,2 --> adressage direct\n"},
        {"etiquette et instruction", "DUP\n\nboucle: PUSH 5\n", 3, jeton("PUSH"), "7 --> boucle:\n"},
        {"etiquette sans deux-points", "DUP\nfade PUSH 1\n", 2, jeton("fade"),
         "1,2 --> ajoute ligne liste\n"},
        {"deux operandes", "PUSH 5 %101\n", 1, jeton("%101"),
         "4 --> instruction PUSH\n6 --> 5\n3,2 --> adressage direct\n"},
        {"deux mnemoniques", "PUSH POP\n", 1, jeton("POP"), "4 --> instruction PUSH\n3 --> aucune adresse\n"},
        {"END sur la ligne", "PUSH 5 END\n", 1, jeton("END"), "3,2 --> adressage direct\n"},
        {"END apres une operande absente", "PUSH END", 1, jeton("END"), "3 --> aucune adresse\n"},
        {"nombre en debut de ligne", "\n5\n", 2, jeton("5"), "1,2 --> ajoute ligne liste\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const analyse a = analyse_texte(c.texte);
        // ASSERT, because the lines below read rapport.premier, which needs a recorded problem; a
        // failure also ends the remaining cases.
        ASSERT_TRUE(a.rapport.trouve);
        EXPECT_EQ(message_quarn(a.rapport.premier),
                  "ERREUR de syntaxe en ligne " + std::to_string(c.ligne) + " :\n" + c.suite);
        EXPECT_EQ(statut_quarn(a.rapport.premier), 1);
        EXPECT_THAT(a.trace, testing::StartsWith("1 --> generation liste vide ligne\n"));
        EXPECT_THAT(a.trace, testing::EndsWith(c.trace));
    }
}

}  // namespace
