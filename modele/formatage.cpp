#include "modele/formatage.h"

#include <algorithm>
#include <vector>

namespace {

const std::string retrait(8, ' ');

std::string casse(std::string_view mot, bool minuscules)
{
    std::string s(mot);
    for (char& c : s)
        c = minuscules ? char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return s;
}

// The lines being written; an empty line waits until something follows it,
// so that a run of them, or one at either end, leaves at most one.
class lignes {
public:
    void ajoute(std::string ligne)
    {
        if (vide_en_attente_ && !lignes_.empty())
            lignes_.emplace_back();
        vide_en_attente_ = false;
        commentee_ = false;
        lignes_.push_back(std::move(ligne));
    }
    void ajoute_vide() { vide_en_attente_ = true; }
    // A comment after the statement of the last line. Two comments on one
    // line would read as one (a comment reaches to the last "*/" of its
    // line): a second one goes on a line of its own.
    void commente_la_derniere(std::string_view commentaire)
    {
        if (commentee_) {
            ajoute(retrait + std::string(commentaire));
            return;
        }
        commentee_ = true;
        std::string& l = lignes_.back();
        if (l.size() + 1 < colonne_commentaires)
            l.append(colonne_commentaires - 1 - l.size(), ' ');
        else
            l += ' ';
        l.append(commentaire);
    }
    bool vide() const { return lignes_.empty(); }

    std::string texte() const
    {
        std::string t;
        for (const std::string& l : lignes_) {
            t += l;
            t += '\n';
        }
        return t;
    }

private:
    std::vector<std::string> lignes_;
    bool vide_en_attente_ = false;
    bool commentee_ = false;  // the last line has a comment after its statement
};

}  // namespace

std::string formate(std::string_view texte, const source_analysee& a, const options_formatage& options)
{
    const std::vector<jeton_lu>& jetons = a.jetons;
    const long n = long(texte.size());
    const long fin_lue = a.fin_atteinte ? a.apres_fin : n;
    lignes sortie;
    std::size_t k = 0;           // the next token
    long ligne_enonce = -1;      // the source line start of the last statement written
    long debut = 0;              // the piece under way
    long debut_ligne = 0;        // the start of its source line
    bool fin_ecrite = false;
    while (debut <= n && !fin_ecrite) {
        long fin = debut;
        while (fin < n && texte[std::size_t(fin)] != '\t' && texte[std::size_t(fin)] != '\n')
            ++fin;
        // The tokens of the piece, comments apart.
        std::vector<const jeton_lu*> mots, commentaires;
        for (; k < jetons.size() && jetons[k].debut < fin; ++k)
            (jetons[k].sorte == sorte_jeton::commentaire ? commentaires : mots).push_back(&jetons[k]);
        const auto texte_de = [&](const jeton_lu* j) {
            return texte.substr(std::size_t(j->debut), std::size_t(j->fin - j->debut));
        };
        const bool ligne_entiere = debut == debut_ligne && (fin == n || texte[std::size_t(fin)] == '\n');
        const bool apres_fin = a.fin_atteinte && !mots.empty() && mots.front()->fin == fin_lue;

        if (!mots.empty()) {
            std::string ligne;
            if (mots.front()->sorte == sorte_jeton::etiquette) {
                ligne = std::string(texte_de(mots.front()));
            } else {
                ligne = retrait + casse(texte_de(mots.front()), options.minuscules);
                if (mots.size() > 1)
                    ligne += " " + std::string(texte_de(mots[1]));
            }
            sortie.ajoute(std::move(ligne));
            for (const jeton_lu* c : commentaires)
                sortie.commente_la_derniere(texte_de(c));
            ligne_enonce = debut_ligne;
            if (apres_fin) {
                // END: the rest stays as it is.
                std::string reste(texte.substr(std::size_t(fin_lue)));
                std::string t = sortie.texte();
                t.pop_back();
                t += reste;
                if (t.empty() || t.back() != '\n')
                    t += '\n';
                return t;
            }
        } else if (!commentaires.empty()) {
            for (const jeton_lu* c : commentaires) {
                if (ligne_enonce == debut_ligne && !sortie.vide()) {
                    sortie.commente_la_derniere(texte_de(c));
                } else {
                    const bool colonne_1 = c->debut == debut_ligne;
                    sortie.ajoute((colonne_1 ? "" : retrait) + std::string(texte_de(c)));
                    ligne_enonce = -1;  // a comment alone: the next one on its line is alone too
                }
            }
        } else if (ligne_entiere && fin < n) {
            sortie.ajoute_vide();
        }
        if (fin >= n)
            break;
        if (texte[std::size_t(fin)] == '\n')
            debut_ligne = fin + 1;
        debut = fin + 1;
    }
    return sortie.texte();
}
