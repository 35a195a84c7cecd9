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
    std::size_t definitions = 0;
    for (const pile_lignes::entree& e : entrees)
        definitions += e.ligne.tpe_ordre() == LIGNE_ETIQUETTE;
    r.etiquettes.reserve(definitions);  // the index points into the names
    std::vector<long> rangs;            // the record of each label's first definition
    rangs.reserve(definitions);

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
            const auto premiere = r.index.find(l.adresse());
            if (premiere == r.index.end()) {
                r.etiquette_de[std::size_t(entree)] = std::int32_t(r.etiquettes.size());
                r.etiquettes.push_back({l.adresse(), pc, entree, {}});
                r.index.emplace(r.etiquettes.back().nom, r.etiquettes.size() - 1);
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
                r.etiquettes[trouvee->second].utilisations.push_back(entree);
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
    r.interrompue = !encore;
    r.trop_long = instruction_de_trop(lignes);
    return r;
}

std::uint32_t valeur_encodee(const pile_tpe_ligne& l, long e, const resolution& r)
{
    if (!l.adresse_est_etiquette())
        return static_cast<std::uint32_t>(l.adresse_binaire());
    const std::int32_t rang = r.etiquette_de[std::size_t(e)];
    if (rang < 0)
        return 0;
    return valeur_etiquette(jeu_instructions[std::size_t(l.inst())], r.etiquettes[std::size_t(rang)].adresse,
                            r.adresses[std::size_t(e)]);
}
