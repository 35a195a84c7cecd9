#include "modele/resolution.h"

#include <deque>

const etiquette_definie* resolution::cherche(std::string_view nom) const
{
    const auto trouvee = index.find(nom);
    return trouvee == index.end() ? nullptr : &etiquettes[trouvee->second];
}

namespace {

// A directive other than ORG: the grammar makes none, but a record may say
// so; each pass over it warns, as label resolution always did.
template <class Ligne>
bool signale_directive(const Ligne& l, rapporteur& rapport)
{
    diagnostic d(probleme::directive_inconnue);
    d.ligne = num_ligne(l) - 1;
    return rapport.signale(d);
}

}  // namespace

template <class Lignes>
resolution resout(const Lignes& lignes, std::string_view texte, rapporteur& rapport)
{
    resolution r;
    r.adresses.reserve(lignes.size());
    r.etiquette_de.assign(lignes.size(), -1);
    std::vector<long> rangs;  // the record of each label's first definition

    // Pass 1: the counter at every line, every label at its first
    // definition, every label defined again.
    std::uint32_t pc = 0;
    long entree = 0;
    long rang = 0;  // of the line's first record
    bool encore = true;
    for (const auto& l : lignes) {
        r.adresses.push_back(pc);
        if (genre(l) == LIGNE_DIRECTIVE && inst(l) != DIRECTIVE_ORG && encore) {
            encore = signale_directive(l, rapport);
        } else if (genre(l) == LIGNE_ETIQUETTE) {
            const std::string_view nom = operande(l, texte);
            const auto [premiere, nouvelle] = r.index.try_emplace(nom, r.etiquettes.size());
            if (nouvelle) {
                r.etiquette_de[std::size_t(entree)] = std::int32_t(r.etiquettes.size());
                r.etiquettes.push_back({nom, pc, entree});
                rangs.push_back(rang);
            } else if (encore) {
                diagnostic d(probleme::etiquette_double);
                d.ligne = num_ligne(l) - 1;
                d.enonce = rang;
                d.premier = rangs[premiere->second];
                d.texte = nom;
                encore = rapport.signale(d);
            }
        }
        pc = compteur_apres(l, texte, pc);
        ++entree;
        rang += repetitions(l);
    }

    // Pass 2: every label operand to its label, every one that no
    // definition gives.
    entree = 0;
    rang = 0;
    for (const auto& l : lignes) {
        if (genre(l) == LIGNE_DIRECTIVE && inst(l) != DIRECTIVE_ORG && encore) {
            encore = signale_directive(l, rapport);
        } else if (genre(l) == LIGNE_INSTRUCTION) {
            const std::string_view nom = operande(l, texte);
            if (!nom.empty() && nom.back() == ':') {
                const auto trouvee = r.index.find(nom);
                if (trouvee != r.index.end()) {
                    r.etiquette_de[std::size_t(entree)] = std::int32_t(trouvee->second);
                    ++r.etiquettes[trouvee->second].utilisations;
                } else if (encore) {
                    diagnostic d(probleme::etiquette_introuvable);
                    d.ligne = num_ligne(l) - 1;
                    d.enonce = rang;
                    d.texte = nom;
                    encore = rapport.signale(d);
                }
            }
        }
        ++entree;
        rang += repetitions(l);
    }
    r.fin = pc;
    r.interrompue = !encore;
    return r;
}

template resolution resout(const std::deque<pile_lignes::entree>&, std::string_view, rapporteur&);
template resolution resout(const std::vector<enonce>&, std::string_view, rapporteur&);

