/*
 * Proposes edits of a text for one analysis message and keeps those that a fresh analysis
 * confirms. candidates derives edits from the message's kind and offsets; tient applies each to a
 * copy and compares the messages before and after. The list from before is made at the first
 * message with a candidate, then reused. The correcteur holds a view of the text and a reference
 * to its analysis, so both must outlive it and stay unchanged.
 */
#include "modele/corrections.h"

#include <algorithm>
#include <utility>

#include "modele/caracteres.h"
#include "modele/verification.h"

namespace {

using releve = correcteur::releve;

// What the analysis says; after an edit, places are taken back to the text
// before it.
releve releve_de(const source_analysee& a, const correction* c)
{
    releve r;
    for (const message& m : a.messages) {
        long p = m.position;
        if (c != nullptr) {
            const long ajout = long(c->remplacement.size());
            // With [10, 13) replaced by 5 characters, offset 17 is past the new text (15) and goes
            // back by 5 - 3 to 15, while offset 12, inside it, becomes 10. Offsets up to c->debut
            // do not move.
            if (p >= c->debut + ajout)
                p -= ajout - (c->fin - c->debut);
            else if (p > c->debut)
                p = c->debut;
        }
        r.emplace_back(m.sorte, p);
    }
    // Sorted so that two analyses compare equal whatever order they report in; duplicates are kept
    // and count.
    std::sort(r.begin(), r.end());
    return r;
}

// Whether c removes m and adds nothing, the text analysed again.
bool tient(std::string_view texte, const releve& avant, const message& m, const correction& c)
{
    std::string corrige(texte.substr(0, std::size_t(c.debut)));
    corrige += c.remplacement;
    corrige += texte.substr(std::size_t(c.fin));
    releve attendu = avant;
    // A message that is not in the earlier list, by kind and place, can't be checked, so its fix
    // is refused.
    const auto retire = std::find(attendu.begin(), attendu.end(), std::pair<sorte_message, long>(m.sorte, m.position));
    if (retire == attendu.end())
        return false;
    attendu.erase(retire);
    // The lists must match exactly: a fix that also makes some other message vanish, or moves one,
    // is refused too.
    return releve_de(analyse(corrige), &c) == attendu;
}

// The fixes a message may have, before they are tried.
std::vector<correction> candidates(std::string_view texte, const source_analysee& a, const message& m)
{
    std::vector<correction> c;
    const long n = long(texte.size());
    switch (m.sorte) {
    case sorte_message::caractere_inconnu:
    case sorte_message::syntaxe: {
        const auto [debut, fin] = mot_autour(texte, std::min(long(m.position), n));
        if (fin <= debut)
            break;
        const std::string mot(texte.substr(std::size_t(debut), std::size_t(fin - debut)));
        const std::string cle = mot_cle_casse_melangee(mot);
        // A colon is tried only when the word gives no keyword and has none after it. It is a pure
        // insertion: debut and fin are equal.
        if (!cle.empty())
            c.push_back({"Ecrire " + cle, debut, fin, cle});
        else if (fin >= n || texte[std::size_t(fin)] != ':')
            c.push_back({"Ajouter \":\" : " + mot + ":", fin, fin, ":"});
        break;
    }
    case sorte_message::etiquette_introuvable: {
        const std::string nom(texte.substr(std::size_t(m.debut), std::size_t(m.fin - m.debut)));
        const std::string cherche = en_minuscules(nom);
        // Names are compared without regard to case, and the first definition that matches is the
        // only one proposed.
        for (const etiquette_definie& e : a.resolue.etiquettes)
            if (en_minuscules(std::string(e.nom)) == cherche) {
                c.push_back({"Ecrire " + std::string(e.nom), m.debut, m.fin, std::string(e.nom)});
                break;
            }
        break;
    }
    case sorte_message::operande_ignoree: {
        long debut = m.debut;
        // The spaces before the operand go with it, so that none trail on the line; a tab stops
        // the walk.
        while (debut > 0 && texte[std::size_t(debut - 1)] == ' ')
            --debut;
        c.push_back({"Retirer l'operande", debut, m.fin, ""});
        break;
    }
    case sorte_message::fin_manquante: {
        const std::string fin = mots_cles_en_minuscules(texte, a) ? "end" : "END";
        // Without a line feed at the end of the text, one goes in first, so that the keyword gets
        // its own line.
        const bool ligne_finie = texte.empty() || texte.back() == '\n';
        c.push_back({"Ajouter " + fin, n, n, (ligne_finie ? "" : "\n") + fin + "\n"});
        break;
    }
    case sorte_message::etiquette_inutile: {
        const std::string nom(texte.substr(std::size_t(m.debut), std::size_t(m.fin - m.debut)));
        // The whole line when the label stands alone on it, else the label
        // and the blanks after it.
        long debut = m.debut, fin = m.fin;
        while (debut > 0 && texte[std::size_t(debut - 1)] == ' ')
            --debut;
        while (fin < n && texte[std::size_t(fin)] == ' ')
            ++fin;
        // For a label at [2, 5) in "  abc  \n", debut walks back to 0 and fin on to 7, the line
        // feed, which is then taken too: 8 bytes go. The min covers a last line without a line
        // feed. When something else shares the line, debut returns to the label and the
        // indentation stays.
        const bool seule = (debut == 0 || texte[std::size_t(debut - 1)] == '\n') && (fin == n || texte[std::size_t(fin)] == '\n');
        if (seule)
            fin = std::min(fin + 1, n);
        else
            debut = m.debut;
        correction r{"Retirer l'etiquette inutile " + nom, debut, fin, ""};
        r.preferee = false;
        c.push_back(std::move(r));
        break;
    }
    default:
        break;
    }
    return c;
}

}  // namespace

bool mots_cles_en_minuscules(std::string_view texte, const source_analysee& a)
{
    long capitales = 0, minuscules = 0;
    for (const enonce& e : a.enonces) {
        if ((e.genre != LIGNE_INSTRUCTION && e.genre != LIGNE_DIRECTIVE) || e.place.jeton < 0)
            continue;
        // The first character of the keyword decides for the whole word; whatever is not a to z
        // counts as a capital.
        const char c = texte[std::size_t(e.place.jeton)];
        (c >= 'a' && c <= 'z' ? minuscules : capitales) += 1;
    }
    // A tie, or a text with no keyword at all, gives capitals.
    return minuscules > capitales;
}

std::vector<correction> correcteur::corrections(const message& m)
{
    std::vector<correction> possibles = candidates(texte_, a_, m);
    if (possibles.empty())
        return possibles;
    // Analysing the whole text is the costly step, so it waits until a message has a candidate;
    // each candidate then costs one more analysis.
    if (!avant_)
        avant_ = releve_de(analyse(texte_), nullptr);
    std::vector<correction> sures;
    for (correction& c : possibles)
        if (tient(texte_, *avant_, m, c))
            sures.push_back(std::move(c));
    return sures;
}
