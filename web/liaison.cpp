// The web page's door into the core: plain C functions that JavaScript
// calls on the module's memory (web/quarn.js). The caller writes a name and
// a text into the buffer quarn_entree gives, calls one function, and reads
// what it produced from the result slots; nothing is thrown across, every
// outcome is a value. Each function gives what the matching program gives
// for a file holding the text: quarn-verifie, quarn-liste, a headless
// quarn, quarn-desassemble; quarn_page gives what the page shows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "modele/analyse.h"
#include "modele/caracteres.h"
#include "modele/compte_rendu.h"
#include "modele/desassemblage.h"
#include "modele/diagnostic.h"
#include "modele/listage.h"
#include "modele/verification.h"
#include "plateforme/fichiers.h"
#include "web/json.h"

namespace {

// What the last call produced, one slot per output.
enum emplacement { sortie_standard, erreur_standard, fichier_bin, journal, donnees, colonnes, jetons, nombre_emplacements };

struct resultats {
    std::string texte[nombre_emplacements];
    bool present[nombre_emplacements] = {};

    void vide()
    {
        for (int i = 0; i < nombre_emplacements; ++i) {
            texte[i].clear();
            texte[i].shrink_to_fit();  // a large source's outputs are not kept for the next call
            present[i] = false;
        }
    }
    void pose(emplacement e, std::string s)
    {
        texte[e] = std::move(s);
        present[e] = true;
    }
};

resultats sorties;
std::string entree;  // the name, then the text
std::size_t taille_nom = 0;

std::string nom() { return entree.substr(0, taille_nom); }

// The text as the programs read it from a file: CR LF folded.
std::string_view texte_lu()
{
    char* const debut = entree.data() + taille_nom;
    bool cr = false;
    const std::size_t n = replie_crlf(debut, entree.size() - taille_nom, true, cr);
    entree.resize(taille_nom + n);
    return std::string_view(entree).substr(taille_nom);
}

// A companion program's refusal of a source past its size limit, as
// lit_source writes it; true when the text is too large.
bool trop_grand(const char* programme, const std::string& chemin, emplacement e)
{
    if (entree.size() - taille_nom <= taille_source_max)
        return false;
    sorties.pose(e, std::string(programme) + " : impossible de lire " + chemin + " : "
                        + raison_source(lecture::trop_grand) + "\n");
    return true;
}

// Offsets of a text counted in UTF-16 code units, as the page's editor
// counts them; the text is the editor's, so valid UTF-8.
class utf16 {
public:
    explicit utf16(std::string_view texte) : texte_(texte)
    {
        for (const char c : texte)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii_ = false;
                break;
            }
        if (ascii_)
            return;
        unites_.resize(texte.size() + 1);
        std::int32_t u = 0;
        for (std::size_t i = 0; i < texte.size(); ++i) {
            unites_[i] = u;
            const auto c = static_cast<unsigned char>(texte[i]);
            if ((c & 0xC0) != 0x80)  // a character's first byte
                u += c >= 0xF0 ? 2 : 1;
        }
        unites_[texte.size()] = u;
    }
    std::int32_t operator()(long o) const
    {
        const long n = long(texte_.size());
        o = o < 0 ? 0 : o > n ? n : o;
        return ascii_ ? std::int32_t(o) : unites_[std::size_t(o)];
    }

private:
    std::string_view texte_;
    bool ascii_ = true;
    std::vector<std::int32_t> unites_;
};

const char* nom_gravite(gravite g)
{
    static const char* const noms[] = {"erreur", "avertissement", "note"};
    return noms[int(g)];
}

// How the page colours a token.
enum classe_jeton : std::int32_t { classe_mot_cle, classe_nombre, classe_etiquette, classe_definition,
                                   classe_commentaire, classe_inconnu, classe_casse };

void ajoute_jetons(std::string& sortie, std::string_view texte, const source_analysee& a, const utf16& u)
{
    std::vector<long> definitions;
    for (const enonce& e : a.enonces)
        if (e.genre == LIGNE_ETIQUETTE)
            definitions.push_back(e.place.jeton);
    std::size_t d = 0;
    std::vector<std::int32_t> triplets;
    triplets.reserve(a.jetons.size() * 3);
    for (const jeton_lu& j : a.jetons) {
        classe_jeton c = classe_inconnu;
        switch (j.sorte) {
        case sorte_jeton::mot_cle: c = classe_mot_cle; break;
        case sorte_jeton::nombre: c = classe_nombre; break;
        case sorte_jeton::commentaire: c = classe_commentaire; break;
        case sorte_jeton::etiquette:
            while (d < definitions.size() && definitions[d] < j.debut)
                ++d;
            c = d < definitions.size() && definitions[d] == j.debut ? classe_definition : classe_etiquette;
            break;
        case sorte_jeton::inconnu: c = classe_inconnu; break;
        }
        if (c == classe_inconnu) {  // a keyword in mixed case is read as unknown characters
            const auto [debut, fin] = mot_autour(texte, j.debut);
            if (fin - debut <= 5 && !mot_cle_casse_melangee(std::string(texte.substr(std::size_t(debut), std::size_t(fin - debut)))).empty())
                c = classe_casse;
        }
        triplets.insert(triplets.end(), {u(j.debut), u(j.fin), c});
    }
    sortie.assign(reinterpret_cast<const char*>(triplets.data()), triplets.size() * sizeof(std::int32_t));
}

}  // namespace

extern "C" {

// Room for a name of taille_nom bytes followed by a text of at most
// taille_texte bytes; quarn_longueur then gives the text's own length.
EMSCRIPTEN_KEEPALIVE char* quarn_entree(std::size_t taille_nom_, std::size_t taille_texte)
{
    sorties.vide();
    taille_nom = taille_nom_;
    entree.assign(taille_nom_ + taille_texte, '\0');
    entree.shrink_to_fit();
    return entree.data();
}

EMSCRIPTEN_KEEPALIVE void quarn_longueur(std::size_t taille_texte)
{
    entree.resize(taille_nom + taille_texte);
}

EMSCRIPTEN_KEEPALIVE const char* quarn_resultat(int e) { return sorties.texte[e].data(); }
EMSCRIPTEN_KEEPALIVE std::size_t quarn_taille(int e) { return sorties.texte[e].size(); }
EMSCRIPTEN_KEEPALIVE int quarn_present(int e) { return sorties.present[e]; }

// quarn-verifie --couleur=jamais NOM: the messages and the summary.
EMSCRIPTEN_KEEPALIVE int quarn_verifie()
{
    const std::string chemin = nom_de_base(nom()) + ".qn";
    if (trop_grand("quarn-verifie", chemin, erreur_standard))
        return 2;
    const std::string_view texte = texte_lu();
    const source_analysee a = analyse(texte, {false, limite_erreurs_habituelle});
    std::ostringstream os;
    ecrit_verification(os, chemin, texte, a, limite_erreurs_habituelle, false);
    sorties.pose(sortie_standard, os.str());
    return a.erreurs > 0 ? 1 : 0;
}

// quarn-liste NOM: the messages on standard error, the listing on
// standard output when there is no error.
EMSCRIPTEN_KEEPALIVE int quarn_liste()
{
    const std::string chemin = nom_de_base(nom()) + ".qn";
    if (trop_grand("quarn-liste", chemin, erreur_standard))
        return 2;
    const std::string_view texte = texte_lu();
    const source_analysee a = analyse(texte, {false, limite_erreurs_habituelle});
    if (!a.messages.empty()) {
        std::ostringstream os;
        ecrit_verification(os, chemin, texte, a, limite_erreurs_habituelle, false);
        sorties.pose(erreur_standard, os.str());
    }
    if (a.erreurs > 0)
        return 1;
    std::ostringstream os;
    liste(os, texte, a);
    sorties.pose(sortie_standard, os.str());
    return 0;
}

// quarn NOM with no display: the log, then the machine file and the final
// report, or the first problem's message and no machine file.
EMSCRIPTEN_KEEPALIVE int quarn_assemble()
{
    const std::string base = nom_de_base(nom());
    const std::string_view texte = texte_lu();
    std::ostringstream trace;
    const assemblage a = assemble_texte(texte, &trace);
    sorties.pose(journal, trace.str());
    sorties.pose(donnees, base);  // the outputs' names
    if (a.probleme) {
        sorties.pose(erreur_standard, message_quarn(*a.probleme) + "\n");
        return a.probleme->quoi == probleme::echec_lecture ? statut_quarn(*a.probleme) : 1;
    }
    sorties.pose(fichier_bin, a.machine);
    sorties.pose(erreur_standard, a.rapport);
    sorties.pose(sortie_standard, "generation de " + base + ".bin\n");
    return 0;
}

// quarn-desassemble NOM, the bytes of the file being the text.
EMSCRIPTEN_KEEPALIVE int quarn_desassemble()
{
    const std::string fichier = nom();
    const std::string octets = entree.substr(taille_nom);
    if (octets.size() > longueur_fichier_max) {
        sorties.pose(erreur_standard, "quarn-desassemble : " + fichier + " : plus de " + std::to_string(longueur_fichier_max)
                                          + " octets, un fichier machine en a au plus "
                                          + std::to_string(longueur_fichier_max) + "\n");
        return 1;
    }
    const desassemblage d = desassemble(octets);
    if (!d.reussi) {
        sorties.pose(erreur_standard, "quarn-desassemble : " + fichier + " : " + d.erreur + "\n");
        return 1;
    }
    sorties.pose(sortie_standard, d.source);
    return 0;
}

// What the page shows of its text, from one analysis: in `donnees`, the
// messages (their places in UTF-16 offsets, their line and column as
// quarn-verifie gives them), the counts and the labels, in
// JSON; in `colonnes`, quarn-liste's address and bytes for each line, one
// line each; in `jetons`, each token as three 32-bit integers: start, end
// and class.
EMSCRIPTEN_KEEPALIVE int quarn_page()
{
    const std::string_view texte = texte_lu();
    options_analyse options;
    options.jetons = true;
    options.limite_erreurs = limite_erreurs_habituelle;
    const source_analysee a = analyse(texte, options);
    const utf16 u(texte);

    std::string j;
    j.reserve(a.messages.size() * 256 + a.resolue.etiquettes.size() * 96 + 256);
    j += "{\"messages\":[";
    carte_lignes lignes(texte, &a.enonces);
    bool premier = true;
    // Each message as an array (a large source has thousands): level, kind,
    // line, column, position, start, end, text, joiner, hint (the whole
    // text is the last three).
    for (const message& m : a.messages) {
        const lieu l = lignes.lieu_de(m.position);
        j += premier ? "[" : ",[";
        premier = false;
        json_texte(j, nom_gravite(m.niveau));
        j += ',';
        json_texte(j, nom_sorte(m.sorte));
        for (const long n : {l.ligne, l.colonne, long(u(m.position)), long(u(m.debut)), long(u(m.fin))}) {
            j += ',';
            json_nombre(j, n);
        }
        const std::string_view complet = m.complet();
        j += ',';
        json_texte(j, m.texte());
        j += ',';
        json_texte(j, complet.substr(m.texte().size(), complet.size() - m.texte().size() - m.conseil().size()));
        j += ',';
        json_texte(j, m.conseil());
        j += ']';
    }
    j += "],";
    json_champ(j, "erreurs", a.erreurs);
    json_champ(j, "avertissements", a.avertissements);
    json_champ(j, "omises", a.erreurs_omises);
    json_champ(j, "comptes", comptes(a.erreurs, a.avertissements));

    // The labels in order of definition, each with the lines that use it.
    const resolution& r = a.resolue;
    std::vector<std::vector<long>> utilisations(r.etiquettes.size());
    for (std::size_t e = 0; e < r.etiquette_de.size(); ++e)
        if (r.etiquette_de[e] >= 0 && a.enonces[e].genre == LIGNE_INSTRUCTION)
            utilisations[std::size_t(r.etiquette_de[e])].push_back(a.enonces[e].place.ligne);
    j += "\"etiquettes\":[";
    for (std::size_t i = 0; i < r.etiquettes.size(); ++i) {
        const etiquette_definie& l = r.etiquettes[i];
        const enonce& definition = a.enonces[std::size_t(l.entree)];
        j += i == 0 ? "{" : ",{";
        json_champ(j, "nom", l.nom);
        json_champ(j, "adresse", long(l.adresse & 0xFFFF));
        json_champ(j, "ligne", long(definition.place.ligne));
        json_champ(j, "position", u(definition.place.jeton));
        j += "\"utilisations\":[";
        for (std::size_t k = 0; k < utilisations[i].size(); ++k) {
            if (k > 0)
                j += ',';
            json_nombre(j, utilisations[i][k]);
        }
        j += "]}";
    }
    j += "]}";
    sorties.pose(donnees, std::move(j));

    // Per line, the address of its first row that has one and the bytes of
    // all its rows, as quarn-liste writes them.
    // The statements come in the order of their lines.
    std::string cols;
    cols.reserve(texte.size() / 2);
    long ligne = 1;
    std::size_t debut_ligne = 0;  // in cols
    for (std::size_t e = 0; e < a.enonces.size(); ++e) {
        const enonce& s = a.enonces[e];
        if (s.genre == LIGNE_COMMENTAIRE)
            continue;
        for (; ligne < s.place.ligne; ++ligne) {
            cols += '\n';
            debut_ligne = cols.size();
        }
        const std::string c = colonnes_listage(texte, a, e);
        const std::size_t deja = cols.size() - debut_ligne;
        if (deja == 0)
            cols += c;
        else if (c.size() > 4)
            cols.append(deja > 4 ? " " : "  ").append(c, 6);
    }
    const long nombre_lignes = long(std::count(texte.begin(), texte.end(), '\n')) + 1;
    cols.append(std::size_t(nombre_lignes - ligne), '\n');
    sorties.pose(colonnes, std::move(cols));

    std::string t;
    ajoute_jetons(t, texte, a, u);
    sorties.pose(jetons, std::move(t));
    return a.erreurs > 0 ? 1 : 0;
}

// The instruction table, in JSON: mnemonic, code, size, operand, relative.
EMSCRIPTEN_KEEPALIVE int quarn_instructions()
{
    static const char* const operandes[] = {"aucune", "octet", "mot"};
    std::string j = "[";
    for (const pile_instruction& i : jeu_instructions) {
        j += j.size() == 1 ? "{" : ",{";
        json_champ(j, "mnemonique", i.mnemonique);
        json_champ(j, "code", long(i.code));
        json_champ(j, "taille", long(i.taille));
        json_champ(j, "operande", operandes[int(i.operande)]);
        j += std::string("\"relative\":") + (i.relative ? "true" : "false") + "}";
    }
    j += "]";
    sorties.pose(donnees, std::move(j));
    return 0;
}

}  // extern "C"
