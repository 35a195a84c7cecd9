#include "modele/resolution.h"

const etiquette_definie* resolution::cherche(std::string_view nom) const
{
    const auto trouvee = index.find(nom);
    return trouvee == index.end() ? nullptr : &etiquettes[trouvee->second];
}

namespace {

// A directive other than ORG: the grammar makes none, but a record may say
// so; each pass over it warns, as label resolution always did.
bool signale_directive(const pile_tpe_ligne& l, rapporteur& rapport)
{
    diagnostic d(probleme::directive_inconnue);
    d.ligne = l.num_ligne() - 1;
    return rapport.signale(d);
}

}  // namespace

resolution resout(const pile_lignes& lignes, rapporteur& rapport)
{
    resolution r;
    const std::deque<pile_lignes::entree>& entrees = lignes.entrees();
    r.adresses.reserve(entrees.size());
    r.etiquette_de.assign(entrees.size(), -1);
    std::vector<long> rangs;  // the record of each label's first definition

    // Pass 1: the counter at every entry, every label at its first
    // definition, every label defined again.
    std::uint32_t pc = 0;
    long entree = 0;
    long rang = 0;  // of the entry's first record
    bool encore = true;
    for (const pile_lignes::entree& e : entrees) {
        const pile_tpe_ligne& l = e.ligne;
        r.adresses.push_back(pc);
        if (l.tpe_ordre() == LIGNE_DIRECTIVE && l.inst() != DIRECTIVE_ORG && encore) {
            encore = signale_directive(l, rapport);
        } else if (l.tpe_ordre() == LIGNE_ETIQUETTE) {
            const auto [premiere, nouvelle] = r.index.try_emplace(l.adresse(), r.etiquettes.size());
            if (nouvelle) {
                r.etiquette_de[std::size_t(entree)] = std::int32_t(r.etiquettes.size());
                r.etiquettes.push_back({l.adresse(), pc, entree});
                rangs.push_back(rang);
            } else if (encore) {
                diagnostic d(probleme::etiquette_double);
                d.ligne = l.num_ligne() - 1;
                d.enonce = rang;
                d.premier = rangs[premiere->second];
                d.texte = l.adresse();
                encore = rapport.signale(d);
            }
        }
        pc = compteur_apres(l, pc);
        ++entree;
        rang += e.repetitions;
    }

    // Pass 2: every label operand to its label, every one that no
    // definition gives.
    entree = 0;
    rang = 0;
    for (const pile_lignes::entree& e : entrees) {
        const pile_tpe_ligne& l = e.ligne;
        if (l.tpe_ordre() == LIGNE_DIRECTIVE && l.inst() != DIRECTIVE_ORG && encore) {
            encore = signale_directive(l, rapport);
        } else if (l.tpe_ordre() == LIGNE_INSTRUCTION && l.adresse_est_etiquette()) {
            const auto trouvee = r.index.find(l.adresse());
            if (trouvee != r.index.end()) {
                r.etiquette_de[std::size_t(entree)] = std::int32_t(trouvee->second);
                ++r.etiquettes[trouvee->second].utilisations;
            } else if (encore) {
                diagnostic d(probleme::etiquette_introuvable);
                d.ligne = l.num_ligne() - 1;
                d.enonce = rang;
                d.texte = l.adresse();
                encore = rapport.signale(d);
            }
        }
        ++entree;
        rang += e.repetitions;
    }
    r.fin = pc;
    r.interrompue = !encore;
    return r;
}

std::vector<long> utilisations_de(const resolution& r, const pile_lignes& lignes, std::size_t rang)
{
    std::vector<long> entrees;
    for (std::size_t e = 0; e < r.etiquette_de.size(); ++e)
        if (r.etiquette_de[e] == std::int32_t(rang) && lignes.entrees()[e].ligne.tpe_ordre() == LIGNE_INSTRUCTION)
            entrees.push_back(long(e));
    return entrees;
}
