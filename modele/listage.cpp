#include "modele/listage.h"

#include <algorithm>
#include <cstdio>

namespace {

// One row as printf("%6u  %-4s  %-8s  %s\n") writes it, trailing blanks
// removed.
void ligne(std::string& sortie, long numero, const std::string& adresse, const std::string& octets,
           const std::string& texte)
{
    char debut[32];
    std::snprintf(debut, sizeof debut, "%6lu  %-4s  %-8s  ", static_cast<unsigned long>(numero), adresse.c_str(),
                  octets.c_str());
    std::string rangee = std::string(debut) + texte;
    rangee.erase(rangee.find_last_not_of(' ') + 1);
    sortie += rangee;
    sortie += '\n';
}

std::string adresse(std::uint32_t a)
{
    char texte[8];
    std::snprintf(texte, sizeof texte, "%04X", a & 0xFFFF);
    return texte;
}

std::string octets(const pile_tpe_ligne& l)
{
    unsigned char code[3];
    const int n = code_instruction(l.inst(), static_cast<std::uint32_t>(l.adresse_binaire()), code);
    std::string texte;
    for (int i = 0; i < n; ++i) {
        char paire[4];
        std::snprintf(paire, sizeof paire, i == 0 ? "%02X" : " %02X", code[i]);
        texte += paire;
    }
    return texte;
}

}  // namespace

std::string liste(const std::string& texte, const verification& v)
{
    std::string sortie;
    // The statements are the pieces of the text between tabs and line
    // feeds, in the order of the records (a comment holds neither), up to
    // END: each record takes the next piece, with its line.
    std::size_t debut = 0;
    long numero = 1;
    auto enonce_suivant = [&](std::string& piece) {
        const std::size_t fin = std::min(texte.find_first_of("\t\n", debut), texte.size());
        piece.assign(texte, debut, fin - debut);
        const long ligne = numero;
        if (fin < texte.size() && texte[fin] == '\n')
            ++numero;
        debut = fin + 1;
        return ligne;
    };
    std::string piece;
    std::vector<long> ligne_entree;  // the line of each entry's first record
    ligne_entree.reserve(v.adresses.size());
    std::size_t entree = 0;
    for (const pile_lignes::entree& e : v.analyse.programme->lignes().entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        const std::uint32_t pc = v.adresses[entree++];
        for (int k = 0; k < e.repetitions; ++k) {
            const long ligne_source = enonce_suivant(piece);
            if (k == 0)
                ligne_entree.push_back(ligne_source);
            switch (l.tpe_ordre()) {
            case LIGNE_INSTRUCTION:
                ligne(sortie, ligne_source, adresse(pc), octets(l), piece);
                break;
            case LIGNE_DIRECTIVE:
                ligne(sortie, ligne_source, adresse(std::uint32_t(l.adresse_binaire())), "", piece);
                break;
            case LIGNE_ETIQUETTE:
                ligne(sortie, ligne_source, adresse(pc), "", piece);
                break;
            default:
                ligne(sortie, ligne_source, "", "", piece);
                break;
            }
        }
    }
    if (v.analyse.fin_atteinte) {
        const long ligne_source = enonce_suivant(piece);
        ligne(sortie, ligne_source, "", "", piece);
    }

    sortie += "\nEtiquettes :\n";
    std::vector<std::size_t> tri(v.etiquettes.size());
    for (std::size_t i = 0; i < tri.size(); ++i)
        tri[i] = i;
    std::sort(tri.begin(), tri.end(), [&v](std::size_t a, std::size_t b) {
        const etiquette_definie& x = v.etiquettes[a];
        const etiquette_definie& y = v.etiquettes[b];
        const std::uint32_t ax = x.adresse & 0xFFFF, ay = y.adresse & 0xFFFF;
        return ax != ay ? ax < ay : x.nom < y.nom;
    });
    for (const std::size_t i : tri) {
        const etiquette_definie& e = v.etiquettes[i];
        char rangee[64];
        std::snprintf(rangee, sizeof rangee, "  $%04X  %5u  %6ld  %5d", e.adresse & 0xFFFF, e.adresse & 0xFFFF,
                      ligne_entree[std::size_t(e.entree)], e.utilisations);
        sortie += e.nom.size() >= 16 ? e.nom : e.nom + std::string(16 - e.nom.size(), ' ');
        sortie += rangee;
        sortie += '\n';
    }
    return sortie;
}
