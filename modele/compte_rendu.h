// Writing the tools' messages the way compilers do, for people and for
// editors alike: a first line "CHEMIN:LIGNE:COLONNE: erreur: TEXTE" that
// Vim's quickfix, Emacs's compilation mode and VS Code's gcc matcher read,
// then the source line and a caret line under the offending text, and per
// file a last line that sums up. Colours only when asked for or on a
// terminal, as gcc does.
#ifndef MODELE_COMPTE_RENDU_H
#define MODELE_COMPTE_RENDU_H

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modele/analyse.h"

// Line and column (both from 1, the column in bytes) of an offset.
struct lieu {
    long ligne;
    long colonne;
};

// Turns offsets of a text into lines and columns. Messages come in the
// order of the text, but for a few notes: it reads on from the last offset
// asked for, and starts again from the top only when asked for an earlier
// one. Given the places of the statements (in order, each with its line),
// it starts from the statement that holds the offset rather than counting
// every line feed before it.
class carte_lignes {
public:
    explicit carte_lignes(std::string_view texte, const std::vector<enonce>* reperes = nullptr)
        : texte_(texte), reperes_(reperes)
    {
    }
    lieu lieu_de(long position);
    // The statements' places, once known (before the first offset asked
    // for).
    void prend_reperes(const std::vector<enonce>* reperes) { reperes_ = reperes; }
    // The text of the line of the last offset asked for, without its line
    // feed.
    std::string_view ligne() const;

private:
    void saute_au_repere(long position);

    std::string_view texte_;
    long position_ = 0;     // the last offset asked for
    long ligne_ = 1;        // its line
    long debut_ligne_ = 0;  // the first character of that line
    const std::vector<enonce>* reperes_;
    std::size_t repere_ = 0;  // the last place used
};

// Writes every message of a source read from chemin, in order; with the
// statements (source_analysee::enonces), whose places it uses, faster.
void ecrit_messages(std::ostream& os, const std::string& chemin, std::string_view texte,
                    const std::vector<message>& messages, bool couleur,
                    const std::vector<enonce>* reperes = nullptr);

// Writes messages one after the other, as ecrit_messages does, holding
// at most some 64 KB of them: given to analyse() as its receiver, it
// writes each message as soon as it is final, the last ones when the
// analysis ends (fin()), and the analysis keeps none.
class ecrivain_messages : public recepteur_messages {
public:
    ecrivain_messages(std::ostream& os, const std::string& chemin, std::string_view texte, bool couleur,
                      const std::vector<enonce>* reperes = nullptr);
    void recoit(const message& m, const source_analysee& a) override;
    // Writes what it holds.
    void fin() override { vide(); }
    void ecrit(const message& m);
    long nombre() const { return nombre_; }  // of messages written

private:
    const char* teinte(const char* couleur) const;
    void vide();

    std::ostream& os_;
    std::string chemin_;
    carte_lignes carte_;
    bool couleur_;
    std::string sortie_;
    long nombre_ = 0;
};

// Every message of an analysis of texte.
inline void ecrit_messages(std::ostream& os, const std::string& chemin, std::string_view texte,
                           const source_analysee& a, bool couleur)
{
    ecrit_messages(os, chemin, texte, a.messages, couleur, &a.enonces);
}

// What the tools write of a source: every message, then, when errors past
// limite were left out, the note that says how many ("prog.qn: note: 150
// autres erreurs ..."), and the summary line (resume below, with strict).
void ecrit_verification(std::ostream& os, const std::string& chemin, std::string_view texte, const source_analysee& a,
                        long limite, bool couleur, bool strict = false);

// The end of ecrit_verification, after the messages: the note on the
// errors left out, and the summary line.
void ecrit_bilan(std::ostream& os, const std::string& chemin, const source_analysee& a, long limite, bool couleur,
                 bool strict = false);

// "2 erreurs, 3 avertissements".
std::string comptes(int erreurs, int avertissements);

// "prog.qn : 2 erreurs, 3 avertissements"; with strict, when there are
// warnings, that they count as errors.
std::string resume(const std::string& chemin, int erreurs, int avertissements, bool strict = false);

#endif
