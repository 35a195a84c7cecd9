#include "modele/formatage.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "modele/fins_d_enonces.h"

namespace {

constexpr std::string_view retrait = "        ";

void ajoute_casse(std::string& t, std::string_view mot, bool minuscules)
{
    for (char c : mot)
        t += minuscules ? char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// The text being written, line by line; an empty line waits until
// something follows it, so that a run of them, or one at either end,
// leaves at most one. With a stream, the text goes to it in blocks, each
// time a block is full and a line is over: a large source is never held
// laid out as a whole.
class lignes {
public:
    lignes(std::size_t taille, std::vector<long>* origines, std::ostream* flux) : origines_(origines), flux_(flux)
    {
        t_.reserve(flux != nullptr ? taille_bloc + taille_bloc / 4 : taille + taille / 4 + 64);
    }

    // Starts a line, from the source line that starts at origine; its text
    // is then appended to texte().
    std::string& nouvelle(long origine)
    {
        if (flux_ != nullptr && t_.size() >= taille_bloc)
            envoie();
        if (!vide())
            t_ += '\n';
        if (vide_en_attente_ && !vide()) {
            t_ += '\n';
            note_origine(origine_vide_);
        }
        note_origine(origine);
        vide_en_attente_ = false;
        commentee_ = false;
        debut_derniere_ = t_.size();
        return t_;
    }
    void ajoute_vide(long origine)
    {
        if (!vide_en_attente_)
            origine_vide_ = origine;
        vide_en_attente_ = true;
    }
    // A comment after the statement of the last line. Two comments on one
    // line would read as one (a comment reaches to the last "*/" of its
    // line): a second one goes on a line of its own.
    void commente_la_derniere(std::string_view commentaire)
    {
        if (commentee_) {
            nouvelle(origines_ != nullptr && !origines_->empty() ? origines_->back() : 0)
                .append(retrait)
                .append(commentaire);
            return;
        }
        commentee_ = true;
        const std::size_t longueur = t_.size() - debut_derniere_;
        if (longueur + 1 < colonne_commentaires)
            t_.append(colonne_commentaires - 1 - longueur, ' ');
        else
            t_ += ' ';
        t_.append(commentaire);
    }
    // The source line a line of the result comes from, when they are kept.
    void note_origine(long o)
    {
        if (origines_ != nullptr)
            origines_->push_back(o);
    }
    // Lines of the source that go over as they stand, after the one
    // nouvelle() started (each given its note_origine()): all their text, line
    // feeds between them, with where the last one starts in it.
    void telles_quelles(std::string_view texte, std::size_t derniere)
    {
        debut_derniere_ = t_.size() + derniere;
        t_.append(texte);
    }
    // Nothing written yet.
    bool vide() const { return t_.empty() && !envoye_; }
    // The text not yet sent to the stream (all of it without a stream).
    std::string& texte() { return t_; }
    // Sends what is written to the stream.
    void envoie()
    {
        if (flux_ == nullptr || t_.empty())
            return;
        flux_->write(t_.data(), std::streamsize(t_.size()));
        envoye_ = true;
        t_.clear();
        debut_derniere_ = 0;
    }

private:
    static constexpr std::size_t taille_bloc = std::size_t(1) << 16;

    std::string t_;
    std::vector<long>* origines_;
    std::ostream* flux_;
    bool envoye_ = false;  // some text has gone to the stream
    std::size_t debut_derniere_ = 0;
    long origine_vide_ = 0;
    bool vide_en_attente_ = false;
    bool commentee_ = false;  // the last line has a comment after its statement
};

}  // namespace

// A span of the text.
struct morceau {
    long debut;
    long fin;
};

namespace {

// Lays texte out into sortie.
void met_en_page(lignes& sortie, std::string_view texte, const source_analysee& a, const options_formatage& options)
{
    const long n = long(texte.size());
    const long fin_lue = a.fin_atteinte ? a.apres_fin : n;
    const long debut_end = a.fin_atteinte ? a.apres_fin - 3 : n + 1;  // END's keyword
    std::size_t e = 0;       // the next statement
    long ligne_enonce = -1;  // the source line start of the last statement written
    long debut = 0;          // the piece under way
    long debut_ligne = 0;    // the start of its source line
    fins_d_enonces fins(texte);
    const auto texte_de = [&](morceau m) { return texte.substr(std::size_t(m.debut), std::size_t(m.fin - m.debut)); };
    // Whether the line [p, f) stands as it is laid out: a comment alone
    // from column 1, nothing after it, no tab, no statement, not END.
    const auto telle_quelle = [&](long p, long f) {
        if (f - p < 4 || texte[std::size_t(p)] != '/' || texte[std::size_t(p + 1)] != '*'
            || texte[std::size_t(f - 1)] == ' ' || (f < n && texte[std::size_t(f)] != '\n'))
            return false;
        while (e < a.enonces.size() && a.enonces[e].place.debut < p)
            ++e;
        if (e < a.enonces.size() && a.enonces[e].place.debut == p && a.enonces[e].place.jeton >= 0)
            return false;
        return debut_end < p || debut_end >= f;
    };
    while (debut <= n) {
        // The end of the piece: the line's end, or a tab before it.
        const long fin = long(fins.apres(std::size_t(debut)));

        // Most lines of a commented source stand as they are laid out: such
        // a line, and those like it that follow, go over in one copy.
        if (debut == debut_ligne && telle_quelle(debut, fin)) {
            sortie.nouvelle(debut_ligne);
            long derniere = debut;  // the start of the run's last line
            long bout = fin;
            while (bout < n) {
                const long suivante = long(fins.apres(std::size_t(bout + 1)));
                if (!telle_quelle(bout + 1, suivante))
                    break;
                derniere = bout + 1;
                bout = suivante;
                sortie.note_origine(derniere);
            }
            sortie.telles_quelles(texte.substr(std::size_t(debut), std::size_t(bout - debut)),
                                  std::size_t(derniere - debut));
            ligne_enonce = -1;
            if (bout >= n)
                break;
            debut_ligne = bout + 1;
            debut = bout + 1;
            continue;
        }

        // Its words, from its statement: a label, or a keyword and its
        // operand; END, which is no statement, from where it ends.
        morceau mots[2];
        int n_mots = 0;
        while (e < a.enonces.size() && a.enonces[e].place.debut < debut)
            ++e;
        if (e < a.enonces.size() && a.enonces[e].place.debut == debut && a.enonces[e].place.jeton >= 0) {
            const enonce& s = a.enonces[e];
            const long mot = s.genre == LIGNE_ETIQUETTE    ? s.longueur
                             : s.genre == LIGNE_INSTRUCTION ? long(std::strlen(jeu_instructions[s.inst].mnemonique))
                                                            : 3;  // ORG
            mots[n_mots++] = {s.place.jeton, s.place.jeton + mot};
            if (s.genre != LIGNE_ETIQUETTE && s.place.operande >= 0)
                mots[n_mots++] = {s.place.operande, s.place.operande + s.longueur};
        } else if (debut_end >= debut && debut_end < fin) {
            mots[n_mots++] = {debut_end, fin_lue};
        }
        // Its comments: what stands between its words but blanks. The
        // scanner took the source, so each gap holds blanks around at most
        // one comment (a comment reaches to the last "*/" that blanks and
        // comment characters lead to).
        morceau commentaires[3];
        int n_commentaires = 0;
        const long fin_lue_ici = n_mots > 0 && mots[0].fin == fin_lue ? mots[0].debut : fin;
        long p = debut;
        for (int i = 0; i <= n_mots; ++i) {
            long q = i < n_mots ? mots[i].debut : fin_lue_ici;
            long d = p;
            while (d < q && texte[std::size_t(d)] == ' ')
                ++d;
            while (q > d && texte[std::size_t(q - 1)] == ' ')
                --q;
            if (q > d)
                commentaires[n_commentaires++] = {d, q};
            if (i < n_mots)
                p = mots[i].fin;
        }
        const bool ligne_entiere = debut == debut_ligne && (fin == n || texte[std::size_t(fin)] == '\n');

        if (n_mots > 0) {
            std::string& t = sortie.nouvelle(debut_ligne);
            if (a.enonces.size() > e && a.enonces[e].place.debut == debut && a.enonces[e].genre == LIGNE_ETIQUETTE) {
                t.append(texte_de(mots[0]));
            } else {
                t.append(retrait);
                ajoute_casse(t, texte_de(mots[0]), options.minuscules);
                if (n_mots > 1)
                    t.append(" ").append(texte_de(mots[1]));
            }
            for (int c = 0; c < n_commentaires; ++c)
                sortie.commente_la_derniere(texte_de(commentaires[c]));
            ligne_enonce = debut_ligne;
            if (mots[0].fin == fin_lue && a.fin_atteinte) {
                // END: the rest stays as it is.
                std::string& r = sortie.texte();
                r.append(texte.substr(std::size_t(fin_lue)));
                if (r.back() != '\n')
                    r += '\n';
                return;
            }
        } else if (n_commentaires > 0) {
            for (int c = 0; c < n_commentaires; ++c) {
                if (ligne_enonce == debut_ligne && !sortie.vide()) {
                    sortie.commente_la_derniere(texte_de(commentaires[c]));
                } else {
                    std::string& t = sortie.nouvelle(debut_ligne);
                    if (commentaires[c].debut != debut_ligne)
                        t.append(retrait);
                    t.append(texte_de(commentaires[c]));
                    ligne_enonce = -1;  // a comment alone: the next one on its line is alone too
                }
            }
        } else if (ligne_entiere && fin < n) {
            sortie.ajoute_vide(debut_ligne);
        }
        if (fin >= n)
            break;
        if (texte[std::size_t(fin)] == '\n')
            debut_ligne = fin + 1;
        debut = fin + 1;
    }
    if (!sortie.vide())
        sortie.texte() += '\n';
}

}  // namespace

std::string formate(std::string_view texte, const source_analysee& a, const options_formatage& options,
                    std::vector<long>* origines)
{
    lignes sortie(texte.size(), origines, nullptr);
    met_en_page(sortie, texte, a, options);
    return std::move(sortie.texte());
}

void formate(std::ostream& os, std::string_view texte, const source_analysee& a, const options_formatage& options)
{
    lignes sortie(texte.size(), nullptr, &os);
    met_en_page(sortie, texte, a, options);
    sortie.envoie();
}
