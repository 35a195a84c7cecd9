// The program model: line records, label resolution and the machine file.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>
#include <vector>

#include "modele/pile.h"

namespace {

// Builds the records of a source from its lines, as the grammar would:
// "ORG x", "label:", "MNEMONIC [operand]", "" for an empty line; line i
// (from 0) gets num_ligne i + 2, as when every line ends with a line feed.
std::list<pile_tpe_ligne> lignes(const std::vector<std::string>& source)
{
    std::list<pile_tpe_ligne> resultat;
    int num = 2;
    for (const std::string& texte : source) {
        std::istringstream mots(texte);
        std::string mot, operande;
        // A missing operand leaves operande empty, and words after the second are ignored.
        mots >> mot >> operande;
        // The empty test must come first, since mot.back() further down is undefined on an empty
        // string.
        if (mot.empty())
            resultat.emplace_back(num, LIGNE_COMMENTAIRE, 2, "");
        else if (mot == "ORG")
            resultat.emplace_back(num, LIGNE_DIRECTIVE, DIRECTIVE_ORG, operande);
        else if (mot.back() == ':')
            resultat.emplace_back(num, LIGNE_ETIQUETTE, 3, mot);
        else
            for (const pile_instruction& i : jeu_instructions)
                if (mot == i.mnemonique)
                    resultat.emplace_back(num, LIGNE_INSTRUCTION, i.code, operande);
        // Counts source lines, not records: a word that matches no mnemonic adds nothing but still
        // uses up a number.
        ++num;
    }
    return resultat;
}

struct sortie_machine {
    std::string octets;
    std::string rapport;  // what went to standard error
};

sortie_machine machine(pile_tpen_fichier& p)
{
    // One call fills both streams, so a test can compare the file's bytes and the messages of the
    // same run.
    std::ostringstream f, rapport;
    p.put_machine(f, rapport);
    return {f.str(), rapport.str()};
}

// The machine file of a source, labels resolved.
std::string assemble(const std::vector<std::string>& source)
{
    pile_tpen_fichier p(lignes(source));
    premier_probleme_seul rapport;
    // Labels must be resolved before the machine file is written, so that label operands have
    // become numbers. A source with a label error fails the expectation below.
    p.replace(rapport);
    EXPECT_FALSE(rapport.trouve);
    return machine(p).octets;
}

// Takes ints because 0xFF in a list of char would be a narrowing error where char is signed. Zero
// bytes are kept, where a plain string literal would be cut at the first one.
std::string octets(std::initializer_list<int> valeurs)
{
    std::string s;
    for (int v : valeurs)
        s += char(v);
    return s;
}

std::vector<std::string> operandes(const pile_tpen_fichier& p)
{
    std::vector<std::string> resultat;
    for (const pile_tpe_ligne& l : p.sequence())
        resultat.push_back(l.adresse());
    return resultat;
}

TEST(JeuInstructions, CodesTaillesEtOrdre)
{
    // Indexed by instruction code: 3 for an opcode with a 16-bit operand, 2 for PUSHI with its
    // 8-bit one, 1 for an opcode alone. Label addresses depend on these sizes.
    const int tailles[28] = {3, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 1};
    for (std::size_t code = 0; code < jeu_instructions.size(); ++code) {
        SCOPED_TRACE(jeu_instructions[code].mnemonique);
        // The position in jeu_instructions must equal the code, because the size table is indexed
        // by that same code.
        EXPECT_EQ(jeu_instructions[code].code, int(code));
        EXPECT_EQ(internal_taille_inst[code], tailles[code]);
    }
    // The loop compares numbers only, so swapping two mnemonics of equal size would pass it; these
    // two names are pinned here.
    EXPECT_STREQ(jeu_instructions[10].mnemonique, "NEG");
    EXPECT_STREQ(jeu_instructions[11].mnemonique, "MULT");
}

TEST(Ligne, ValeurDesOperandes)
{
    // "$" introduces hexadecimal, "%" binary, and the rest is read as decimal with each character
    // worth its code minus that of "0". So "1A" is 10 + 17 = 27, and "fin:" is 54000 + 5700 + 620
    // + 10 = 60330. Values wrap to 32 bits, which makes "$FFFFFFFF" -1.
    const struct { const char* texte; int valeur; } cas[] = {
        {"", 0},  // a missing operand counts as 0
        {"$1F", 31}, {"$ff", 255}, {"$1_0", 256}, {"$FFFF", 65535}, {"$FFFFFFFF", -1},
        {"%101", 5}, {"%", 0}, {"$", 0}, {"-", 0},
        {"-12", -12}, {"1A", 27}, {"fade", 59473}, {"4294967291", -5},
        {"fin:", 60330},  // a label read as a number: ORG does that
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(pile_tpe_ligne(2, LIGNE_INSTRUCTION, 0, c.texte).adresse_binaire(), c.valeur);
    }
}

TEST(Ligne, ReferenceDEtiquette)
{
    EXPECT_EQ(pile_tpe_ligne(2, 0, 0, "fin:").adresse_est_etiquette(), 1);
    // The colon alone is enough to make a reference, with no name before it.
    EXPECT_EQ(pile_tpe_ligne(2, 0, 0, ":").adresse_est_etiquette(), 1);
    EXPECT_EQ(pile_tpe_ligne(2, 0, 0, "fade").adresse_est_etiquette(), 0);
    EXPECT_EQ(pile_tpe_ligne(2, 0, 0, "").adresse_est_etiquette(), 0);
}

TEST(Ligne, AdresseEntiereRelueTelleQuelle)
{
    pile_tpe_ligne l(2, LIGNE_INSTRUCTION, 20, "fin:");
    // An integer address is stored as unsigned decimal text: -5 becomes 2^32 - 5 = 4294967291, and
    // reading it wraps back to -5.
    l.adresse(-5);
    EXPECT_EQ(l.adresse(), "4294967291");
    EXPECT_EQ(l.adresse_binaire(), -5);
    l.adresse(0);
    EXPECT_EQ(l.adresse(), "0");
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int.
    for (int v : {1, -1, 65535, 2147483647, -2147483647 - 1}) {
        l.adresse(v);
        EXPECT_EQ(l.adresse_binaire(), v);
    }
}

TEST(Ligne, EgaliteEtEcriture)
{
    const pile_tpe_ligne a(4, LIGNE_INSTRUCTION, 0, "5");
    EXPECT_EQ(a, pile_tpe_ligne(4, 0, 0, "5"));
    // Operands are compared as text, so "05" differs from "5" although both are worth 5.
    EXPECT_NE(a, pile_tpe_ligne(4, 0, 0, "05"));
    EXPECT_NE(a, pile_tpe_ligne(5, 0, 0, "5"));
    EXPECT_NE(a, pile_tpe_ligne(4, 1, 0, "5"));
    EXPECT_NE(a, pile_tpe_ligne(4, 0, 1, "5"));

    std::ostringstream os;
    os << a;
    EXPECT_EQ(os.str(), "ligne 4 TPE ORDRE:0 INST:0 ADRESSE:5 ");
    std::ostringstream programme;
    programme << pile_tpen_fichier(std::list<pile_tpe_ligne>{a, pile_tpe_ligne(5, 3, 3, "x:")});
    EXPECT_EQ(programme.str(),
              "compteur programme: 0\n"
              "(ligne 4 TPE ORDRE:0 INST:0 ADRESSE:5 , ligne 5 TPE ORDRE:3 INST:3 ADRESSE:x: )\n");
}

TEST(Programme, CopieEtEgalite)
{
    pile_tpen_fichier p(lignes({"ORG 7", "a:", "PUSH a:"}));
    premier_probleme_seul rapport;
    p.replace(rapport);
    const pile_tpen_fichier copie(p);
    EXPECT_EQ(copie, p);
    std::ostringstream os;
    os << copie;
    EXPECT_EQ(os.str().substr(0, 22), "compteur programme: 0\n");  // a copy restarts its counter
    // In p the operand "a:" has been replaced by "7", the address set by ORG, so it no longer
    // equals the unresolved program.
    EXPECT_NE(p, pile_tpen_fichier(lignes({"ORG 7", "a:", "PUSH a:"})));
}

TEST(Etiquettes, Correspondance)
{
    // The two lists run in parallel: the address of a name stands at the same position in the
    // second list. A name that isn't found gives -1.
    EXPECT_EQ(correspondance_etiquette("b:", {"a:", "b:"}, {1, 2}), 2);
    EXPECT_EQ(correspondance_etiquette("b:", {"b:", "a:", "b:"}, {1, 2, 3}), 3);  // the last wins
    EXPECT_EQ(correspondance_etiquette("B:", {"a:", "b:"}, {1, 2}), -1);
    EXPECT_EQ(correspondance_etiquette("a:", {}, {}), -1);
}

TEST(Etiquettes, ExempleTravaille)
{
    pile_tpen_fichier p(lignes({"ORG $10", "debut:", "PUSHI 1", "BNEZ debut:", "PUSH fin:", "fin:"}));
    premier_probleme_seul rapport;
    p.replace(rapport);
    // ORG puts debut: at 16. PUSHI takes 2 bytes, so BNEZ is at 18 and its operand is 16 - 18 =
    // -2, stored as 4294967294. PUSH is at 21 and takes 3 bytes, so fin: is 24, an absolute
    // address. Label lines and ORG keep their own text.
    EXPECT_EQ(operandes(p),
              (std::vector<std::string>{"$10", "debut:", "1", "4294967294", "24", "fin:"}));
    const sortie_machine m = machine(p);
    // The length comes first, then the base address, both high byte first. The length counts these
    // four bytes too: 4 + 2 + 3 + 3 = 12.
    EXPECT_EQ(m.octets, octets({0x00, 0x0C, 0x00, 0x10, 0x01, 0x01, 0x15, 0xFF, 0xFE, 0x00, 0x00, 0x18}));
    EXPECT_EQ(m.rapport, "adresse de base: 0,16\nlongueur fichier: 12\n");
}

TEST(Etiquettes, AdressesEtDistances)
{
    // BEQZ, BNEZ and BT take the distance from their own first byte to the label, the others its
    // address. In the backward case BT is at 2 and haut: at 0, so it stores -2, FF FE. ORG moves
    // the following addresses but adds no bytes to the file: after "ORG $100" the PUSH still
    // follows DUP directly. "ORG fin:" sets 60330, which is EB AA.
    const struct { const char* nom; std::vector<std::string> source; std::string code; } cas[] = {
        {"reference en avant", {"PUSH fin:", "DUP", "fin:", "DROP"},
         octets({0x00, 0x00, 0x04, 0x03, 0x05})},
        {"distance 0", {"PUSH 1", "ici:", "BEQZ ici:"}, octets({0, 0, 1, 0x14, 0, 0})},
        {"distance 3", {"BEQZ suite:", "suite:", "NOP"}, octets({0x14, 0, 3, 0x1B})},
        {"distance en arriere", {"haut:", "DUP", "DROP", "BT haut:"}, octets({3, 5, 0x1A, 0xFF, 0xFE})},
        {"PUSHI garde 8 bits", {"ORG $1FF", "la:", "PUSHI la:"}, octets({1, 0xFF})},
        {"POP absolu", {"POP x:", "x:"}, octets({2, 0, 3})},
        {"etiquettes sensibles a la casse", {"Fin:", "DUP", "fin:", "PUSH Fin:", "PUSH fin:"},
         octets({3, 0, 0, 0, 0, 0, 1})},
        {"deux etiquettes a une adresse", {"DUP", "a:", "b:", "PUSH a:", "PUSH b:"},
         octets({3, 0, 0, 1, 0, 0, 1})},
        {"etiquette apres la fin", {"PUSH fin:", "fin:"}, octets({0, 0, 3})},
        {"un octet avec etiquette", {"ADD x:", "x:"}, octets({8})},
        {"ORG entre instructions", {"DUP", "ORG $100", "l:", "PUSH l:"}, octets({3, 0, 1, 0})},
        {"ORG apres la derniere instruction", {"PUSH l:", "ORG $20", "l:"}, octets({0, 0, 0x20})},
        {"ORG avec etiquette lue comme nombre", {"ORG fin:", "l:", "PUSH l:"}, octets({0, 0xEB, 0xAA})},
        {"nombre laisse tel quel", {"BEQZ 5", "PUSH -1"}, octets({0x14, 0, 5, 0, 0xFF, 0xFF})},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        // substr(4) drops the length and the base address, leaving only the code.
        EXPECT_EQ(assemble(c.source).substr(4), c.code);
    }
}

TEST(Etiquettes, SansEtiquetteRienNeChange)
{
    const std::list<pile_tpe_ligne> source = lignes({"ORG 3", "PUSH $12", "", "BEQZ -3", "ADD 7"});
    pile_tpen_fichier p(source);
    premier_probleme_seul rapport;
    p.replace(rapport);
    // Numeric operands must keep their spelling: "$12" is not rewritten as "18", nor "-3" as an
    // unsigned number.
    EXPECT_EQ(p.sequence(), source);
}

TEST(Etiquettes, EtiquetteALAdresseMoinsUnTrouvee)
{
    // -1 is also what correspondance_etiquette gives for an unknown name, yet a label that really
    // lies at -1 must resolve without a problem. Both the base and the operand come out as FF FF.
    EXPECT_EQ(assemble({"ORG -1", "la:", "PUSH la:"}), octets({0, 7, 0xFF, 0xFF, 0, 0xFF, 0xFF}));
}

// quarn's message for the first label problem; label resolution stops
// there.
TEST(Etiquettes, Erreurs)
{
    const struct { const char* nom; std::vector<std::string> source; std::string message; } cas[] = {
        {"introuvable", {"DUP", "PUSH b:"}, "ERREUR ligne 2 : etiquette \"b:\" introuvable!"},
        {"introuvable sur un octet", {"ADD b:"}, "ERREUR ligne 1 : etiquette \"b:\" introuvable!"},
        {"casse", {"Fin:", "PUSH fin:"}, "ERREUR ligne 2 : etiquette \"fin:\" introuvable!"},
        {"deja definie", {"a:", "DUP", "a:"}, "ERREUR ligne 3: etiquette \"a:\" deja definie!"},
        {"doublon avant absence", {"PUSH x:", "a:", "a:", "b:", "b:"},
         "ERREUR ligne 3: etiquette \"a:\" deja definie!"},
        {"premiere absence", {"PUSH x:", "PUSH y:"}, "ERREUR ligne 1 : etiquette \"x:\" introuvable!"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        pile_tpen_fichier p(lignes(c.source));
        premier_probleme_seul rapport;
        p.replace(rapport);
        ASSERT_TRUE(rapport.trouve);
        EXPECT_EQ(message_quarn(rapport.premier), c.message);
    }
}

TEST(Machine, Encodage)
{
    // The base address is the last ORG before the first instruction: with ORG 1, ORG 2, DUP, ORG 9
    // it is 2. An ORG without operand sets it back to 0. Operands keep their low bytes: 300 is
    // 0x12C and PUSHI writes 2C, $12345 gives 23 45, and ADD drops its operand. The report prints
    // the high part signed, so -1 reads "-1,255".
    const struct { const char* nom; std::vector<std::string> source; std::string fichier; std::string rapport; } cas[] = {
        {"exemple", {"PUSHI 5", "PUSHI 3", "ADD"}, octets({0, 9, 0, 0, 1, 5, 1, 3, 8}),
         "adresse de base: 0,0\nlongueur fichier: 9\n"},
        {"ORG avant", {"ORG $100", "NOP"}, octets({0, 5, 1, 0, 0x1B}),
         "adresse de base: 1,0\nlongueur fichier: 5\n"},
        {"le dernier ORG", {"ORG 1", "ORG 2", "DUP", "ORG 9", "DUP"}, octets({0, 6, 0, 2, 3, 3}),
         "adresse de base: 0,2\nlongueur fichier: 6\n"},
        {"ORG negatif", {"ORG -1", "DUP"}, octets({0, 5, 0xFF, 0xFF, 3}),
         "adresse de base: -1,255\nlongueur fichier: 5\n"},
        {"troncatures", {"PUSHI 300", "PUSHI -1", "PUSH $12345", "ADD 5"},
         octets({0, 12, 0, 0, 1, 0x2C, 1, 0xFF, 0, 0x23, 0x45, 8}),
         "adresse de base: 0,0\nlongueur fichier: 12\n"},
        {"NEG reste un octet", {"NEG", "", "lab:"}, octets({0, 5, 0, 0, 0x0A}),
         "adresse de base: 0,0\nlongueur fichier: 5\n"},
        {"operandes absentes", {"PUSH", "PUSHI", "BT"}, octets({0, 12, 0, 0, 0, 0, 0, 1, 0, 0x1A, 0, 0}),
         "adresse de base: 0,0\nlongueur fichier: 12\n"},
        {"sans instruction", {}, octets({0, 4, 0, 0}), "adresse de base: 0,0\nlongueur fichier: 4\n"},
        {"sans instruction apres ORG", {"ORG $203", "fin:"}, octets({0, 4, 2, 3}),
         "adresse de base: 2,3\nlongueur fichier: 4\n"},
        {"ORG sans operande", {"ORG 5", "ORG", "DUP"}, octets({0, 5, 0, 0, 3}),
         "adresse de base: 0,0\nlongueur fichier: 5\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        pile_tpen_fichier p(lignes(c.source));
        premier_probleme_seul rapport;
        p.replace(rapport);
        const sortie_machine m = machine(p);
        EXPECT_EQ(m.octets, c.fichier);
        EXPECT_EQ(m.rapport, c.rapport);
    }
}

// 65531 code bytes fill the file's 16-bit length exactly.
std::vector<std::string> programme_de(int octets_de_code)
{
    // Three-byte PUSH lines, then one-byte DUP lines for the remainder: 65531 gives 21843 PUSH and
    // 2 DUP.
    std::vector<std::string> source(std::size_t(octets_de_code / 3), "PUSH 1");
    source.insert(source.end(), std::size_t(octets_de_code % 3), "DUP");
    return source;
}

TEST(Machine, LongueurMaximale)
{
    premier_probleme_seul rapport;
    pile_tpen_fichier plein(lignes(programme_de(65531)));
    // 65531 bytes of code and the 4 of the header make 65535, the largest length two bytes can
    // hold.
    EXPECT_TRUE(plein.controle_taille(rapport));
    const sortie_machine m = machine(plein);
    ASSERT_EQ(m.octets.size(), 65535u);
    EXPECT_EQ(m.octets.substr(0, 2), octets({0xFF, 0xFF}));

    std::vector<std::string> trop = programme_de(65531);
    trop.insert(trop.begin(), "ORG 4");
    trop.push_back("");
    trop.push_back("NEG");  // source line 21848, one byte too many
    pile_tpen_fichier p(lignes(trop));
    // The same rapport served for the program that fits; had that check recorded a problem, the
    // message below would be the wrong one.
    EXPECT_FALSE(p.controle_taille(rapport));
    ASSERT_TRUE(rapport.trouve);
    EXPECT_EQ(message_quarn(rapport.premier),
              "ERREUR ligne 21848 : programme trop long, le fichier machine depasserait 65535 octets!");
}

}  // namespace

namespace {

// Empty and comment lines are held as runs, whose counters go up by one or
// stay (tab-ended statements); the program still gives back every record
// as it came, also when counters jump.
TEST(Programme, LignesVidesEnSuites)
{
    // The two records numbered 4 stay in one run, as a counter may repeat, while 7 to 9 is a jump
    // of two and starts another. The DUP and the label also break a run.
    const std::list<pile_tpe_ligne> lignes = {
        {2, LIGNE_COMMENTAIRE, 2, ""}, {3, LIGNE_COMMENTAIRE, 2, ""}, {4, LIGNE_COMMENTAIRE, 2, ""},
        {4, LIGNE_COMMENTAIRE, 2, ""}, {5, LIGNE_COMMENTAIRE, 2, ""}, {5, LIGNE_INSTRUCTION, 3, ""},
        {7, LIGNE_COMMENTAIRE, 2, ""}, {9, LIGNE_COMMENTAIRE, 2, ""}, {10, LIGNE_ETIQUETTE, 3, "a:"},
        {11, LIGNE_COMMENTAIRE, 2, ""},
    };
    const pile_tpen_fichier p(lignes);
    EXPECT_EQ(p.sequence(), lignes);
    EXPECT_EQ(p.lignes().size(), lignes.size());
    EXPECT_EQ(p.lignes().entrees().size(), 6u);  // 2-5, the DUP, 7, 9, the label, 11
    // Without its first record the program still has six entries, only with a shorter first run,
    // so equality must look inside the runs.
    EXPECT_NE(p, pile_tpen_fichier(std::list<pile_tpe_ligne>(std::next(lignes.begin()), lignes.end())));
}

}  // namespace
