/*
 * Turns a machine file back into source text, with labels where branches land. It checks the
 * header, decodes every instruction, marks the branch targets, and only then writes the source,
 * since a label may be needed before the branch that uses it is reached. The opcode table
 * jeu_instructions drives both decoding and writing. A malformed file returns early with erreur
 * filled in; reussi is set at the very end.
 */
#include "modele/desassemblage.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "modele/pile.h"
#include "util/Stringpp.h"

namespace {

// code is an index into jeu_instructions. operande is 0 when the instruction has none, and a
// one-byte operand is not sign-extended.
struct instruction_lue {
    std::size_t decalage;   // in the file
    std::uint16_t adresse;  // in the machine's memory
    int code;
    std::uint16_t operande;
};

// modele may use at most two conversions, both for unsigned values; a result past 159 characters
// is cut.
std::string format(const char* modele, unsigned a, unsigned b = 0)
{
    char texte[160];
    std::snprintf(texte, sizeof texte, modele, a, b);
    return texte;
}

// Hex digits appended in place: a line of the source takes a few of them,
// and snprintf cost most of a long disassembly.
void ajoute_hex(std::string& s, unsigned valeur, int chiffres)
{
    // Room for eight digits, so chiffres must not exceed 8; the calls below ask for 2 or 4.
    char texte[8];
    s.append(texte, ecrit_hex(texte, valeur, chiffres));
}

}  // namespace

desassemblage desassemble(const std::string& octets)
{
    desassemblage resultat;
    const std::size_t taille = octets.size();
    auto octet = [&octets](std::size_t i) { return static_cast<unsigned char>(octets[i]); };
    if (taille < 4) {
        resultat.erreur = "fichier trop court : " + std::to_string(taille)
                          + " octet" + (taille > 1 ? "s" : "") + ", un fichier machine a au moins les 4 octets de son en-tete";
        return resultat;
    }
    // The length is big-endian and counts the header itself: bytes 01 04 announce 260. As it can't
    // pass 65535, the code is shorter than the address space, and no two instructions share an
    // address even when base makes them wrap.
    const unsigned longueur = octet(0) * 256u + octet(1);
    if (longueur != taille) {
        resultat.erreur = "l'en-tete annonce " + std::to_string(longueur) + " octets, le fichier en a "
                          + std::to_string(taille);
        return resultat;
    }
    const std::uint16_t base = std::uint16_t(octet(2) * 256u + octet(3));

    // Decode every instruction first: a branch may land on a later one.
    std::vector<instruction_lue> code;
    // One entry for each 16-bit address, so a computed destination is always a valid index.
    std::vector<bool> debut(0x10000, false);
    for (std::size_t i = 4; i < taille;) {
        const int c = octet(i);
        const std::uint16_t adresse = std::uint16_t(base + (i - 4));
        if (c >= int(jeu_instructions.size())) {
            resultat.erreur = format("octet $%02X a l'offset %u", unsigned(c), unsigned(i))
                              + format(" (adresse $%04X) : aucune instruction n'a ce code, aucun source quarn "
                                       "ne peut le produire",
                                       adresse);
            return resultat;
        }
        const pile_instruction& inst = jeu_instructions[std::size_t(c)];
        // Checked before the operand is read, so that the bytes at i + 1 and i + 2 are in the
        // file.
        if (i + std::size_t(inst.taille) > taille) {
            resultat.erreur = std::string("instruction ") + inst.mnemonique
                              + format(" a l'offset %u (adresse $%04X) coupee par la fin du fichier", unsigned(i),
                                       adresse);
            return resultat;
        }
        std::uint16_t operande = 0;
        if (inst.operande == operande_codee::octet)
            operande = octet(i + 1);
        else if (inst.operande == operande_codee::mot)
            operande = std::uint16_t(octet(i + 1) * 256u + octet(i + 2));
        code.push_back({i, adresse, c, operande});
        debut[adresse] = true;
        // The walk relies on each size in the table being at least 1.
        i += std::size_t(inst.taille);
    }

    // A label wherever a branch lands on the first byte of an instruction.
    std::vector<bool> cible(0x10000, false);
    // The offset counts from the first byte of the branch itself, and the sum wraps at 16 bits,
    // which makes large operands go backwards: $0110 + $FFFC gives $010C.
    auto destination = [](const instruction_lue& l) { return std::uint16_t(l.adresse + l.operande); };
    auto branchement = [](const instruction_lue& l) {
        const pile_instruction& inst = jeu_instructions[std::size_t(l.code)];
        return inst.relative && inst.operande == operande_codee::mot;
    };
    // A destination outside the code, or in the middle of an instruction, gets no label; the
    // branch is then written with its raw operand.
    for (const instruction_lue& l : code)
        if (branchement(l) && debut[destination(l)])
            cible[destination(l)] = true;

    std::string& s = resultat.source;
    s.reserve(32 + code.size() * 40);
    s = "ORG $";
    ajoute_hex(s, base, 4);
    s += '\n';
    for (const instruction_lue& l : code) {
        const pile_instruction& inst = jeu_instructions[std::size_t(l.code)];
        if (cible[l.adresse]) {
            s += 'L';
            ajoute_hex(s, l.adresse, 4);
            s += ":\n";
        }
        const std::size_t debut_texte = s.size() + 4;
        s += "    ";
        s += inst.mnemonique;
        // The same test as when marking, so a label is named only if its definition is written
        // too.
        if (branchement(l) && cible[destination(l)]) {
            s += " L";
            ajoute_hex(s, destination(l), 4);
            s += ':';
        } else if (inst.operande == operande_codee::mot) {
            s += " $";
            ajoute_hex(s, l.operande, 4);
        } else if (inst.operande == operande_codee::octet) {
            s += " $";
            ajoute_hex(s, l.operande, 2);
        }
        // Pads mnemonic and operand to 14 characters to line up the comments: a three-letter
        // mnemonic with " $0010" takes 9 and gets 5 blanks. The max keeps resize from cutting a
        // longer text.
        s.resize(std::max(s.size(), debut_texte + 14), ' ');
        s += "  /* ";
        ajoute_hex(s, l.adresse, 4);
        s += ':';
        // The bytes come from the file again, so the comment shows a branch's encoded offset even
        // where the text names a label.
        for (int k = 0; k < inst.taille; ++k) {
            s += ' ';
            ajoute_hex(s, octet(l.decalage + std::size_t(k)), 2);
        }
        s += " */\n";
    }
    s += "END\n";
    resultat.reussi = true;
    return resultat;
}
