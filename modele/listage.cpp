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

// The text of the statement that starts at debut: up to its tab or line
// feed.
std::string texte_enonce(const std::string& texte, long debut)
{
    const std::size_t fin = texte.find_first_of("\t\n", std::size_t(debut));
    return texte.substr(std::size_t(debut), fin == std::string::npos ? std::string::npos : fin - std::size_t(debut));
}

}  // namespace

std::string liste(const std::string& texte, const verification& v)
{
    std::string sortie;
    const pile_lignes& lignes = v.analyse.programme->lignes();
    std::vector<long> ligne_etiquette(v.etiquettes.size());
    long enonce = 0;
    for (const pile_tpe_ligne& l : lignes) {
        const pile_place& p = v.analyse.places[std::size_t(enonce)];
        const std::uint32_t pc = v.adresses[std::size_t(enonce)];
        const std::string source = texte_enonce(texte, p.debut);
        switch (l.tpe_ordre()) {
        case LIGNE_INSTRUCTION:
            ligne(sortie, p.ligne, adresse(pc), octets(l), source);
            break;
        case LIGNE_DIRECTIVE:
            ligne(sortie, p.ligne, adresse(std::uint32_t(l.adresse_binaire())), "", source);
            break;
        case LIGNE_ETIQUETTE:
            ligne(sortie, p.ligne, adresse(pc), "", source);
            break;
        default:
            ligne(sortie, p.ligne, "", "", source);
            break;
        }
        ++enonce;
    }
    if (v.analyse.fin_atteinte)
        ligne(sortie, v.analyse.place_fin.ligne, "", "", texte_enonce(texte, v.analyse.place_fin.debut));

    sortie += "\nEtiquettes :\n";
    std::vector<const etiquette_definie*> tri;
    for (const etiquette_definie& e : v.etiquettes)
        tri.push_back(&e);
    std::sort(tri.begin(), tri.end(), [](const etiquette_definie* a, const etiquette_definie* b) {
        const std::uint32_t x = a->adresse & 0xFFFF, y = b->adresse & 0xFFFF;
        return x != y ? x < y : a->nom < b->nom;
    });
    for (const etiquette_definie* e : tri) {
        char rangee[64];
        std::snprintf(rangee, sizeof rangee, "  $%04X  %5u  %6d  %5d", e->adresse & 0xFFFF, e->adresse & 0xFFFF,
                      v.analyse.places[std::size_t(e->enonce)].ligne, e->utilisations);
        sortie += e->nom.size() >= 16 ? e->nom : e->nom + std::string(16 - e->nom.size(), ' ');
        sortie += rangee;
        sortie += '\n';
    }
    return sortie;
}
