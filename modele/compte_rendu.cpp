#include "modele/compte_rendu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// gcc's default colours.
const char* const gras = "\033[01m\033[K";
const char* const rouge = "\033[01;31m\033[K";
const char* const magenta = "\033[01;35m\033[K";
const char* const cyan = "\033[01;36m\033[K";
const char* const vert = "\033[01;32m\033[K";
const char* const normal = "\033[m\033[K";

struct apparence {
    const char* nom;
    const char* couleur;
};

apparence apparence_de(gravite niveau)
{
    switch (niveau) {
    case gravite::erreur:
        return {"erreur:", rouge};
    case gravite::avertissement:
        return {"avertissement:", magenta};
    case gravite::note:
        break;
    }
    return {"note:", cyan};
}

// A byte of the source as the excerpt shows it: control characters and
// bytes past ASCII become "?", one for one, so that columns stay bytes.
char visible(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return c == '\t' || (u >= 0x20 && u < 0x7F) ? c : '?';
}

std::string pluriel(int n, const char* mot)
{
    return std::to_string(n) + " " + mot + (n > 1 ? "s" : "");
}

}  // namespace

bool lit_choix_couleur(const std::string& texte, choix_couleur& choix)
{
    if (texte == "auto")
        choix = choix_couleur::automatique;
    else if (texte == "toujours")
        choix = choix_couleur::toujours;
    else if (texte == "jamais")
        choix = choix_couleur::jamais;
    else
        return false;
    return true;
}

bool couleurs_voulues(choix_couleur choix, int fd)
{
    if (choix != choix_couleur::automatique)
        return choix == choix_couleur::toujours;
    const char* sans = std::getenv("NO_COLOR");
    if (sans != nullptr && *sans != '\0')
        return false;
    const char* terminal = std::getenv("TERM");
    if (terminal != nullptr && std::strcmp(terminal, "dumb") == 0)
        return false;
    return isatty(fd) != 0;
}

carte_lignes::carte_lignes(const std::string& texte) : texte_(texte)
{
    debuts_.push_back(0);
    for (std::size_t i = texte.find('\n'); i != std::string::npos; i = texte.find('\n', i + 1))
        debuts_.push_back(long(i) + 1);
}

lieu carte_lignes::lieu_de(long position) const
{
    const auto apres = std::upper_bound(debuts_.begin(), debuts_.end(), position);
    const long ligne = long(apres - debuts_.begin());
    return {ligne, position - debuts_[std::size_t(ligne - 1)] + 1};
}

std::string carte_lignes::ligne(long n) const
{
    if (n < 1 || n > long(debuts_.size()))
        return "";
    const std::size_t debut = std::size_t(debuts_[std::size_t(n - 1)]);
    const std::size_t fin = texte_.find('\n', debut);
    return texte_.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
}

void ecrit_messages(std::ostream& os, const std::string& chemin, const std::string& texte,
                    const std::vector<message>& messages, bool couleur)
{
    if (messages.empty())
        return;
    const carte_lignes carte(texte);
    auto teinte = [couleur](const char* c) { return couleur ? c : ""; };
    // One write for the whole file: thousands of messages through the
    // stream's operators would cost more than the check itself.
    std::string sortie;
    for (const message& m : messages) {
        const lieu ici = carte.lieu_de(m.position);
        const apparence a = apparence_de(m.niveau);
        sortie.append(teinte(gras)).append(chemin).append(1, ':').append(std::to_string(ici.ligne)).append(1, ':');
        sortie.append(std::to_string(ici.colonne)).append(1, ':').append(teinte(normal)).append(1, ' ');
        sortie.append(teinte(a.couleur)).append(a.nom).append(teinte(normal)).append(1, ' ');
        sortie.append(m.texte).append(1, '\n');

        const std::string source = carte.ligne(ici.ligne);
        if (source.empty())
            continue;
        // The underline stays on the caret's line.
        const long debut_ligne = m.position - (ici.colonne - 1);
        const long longueur = long(source.size());
        const long debut = std::clamp(m.debut - debut_ligne, 0L, longueur);
        const long fin = std::clamp(m.fin - debut_ligne, debut, longueur);
        const long caret = ici.colonne - 1;
        const std::string numero = std::to_string(ici.ligne);
        const std::string marge(std::max<std::size_t>(4, numero.size()) - numero.size(), ' ');
        const std::string vide(std::max<std::size_t>(4, numero.size()), ' ');

        std::string ligne_source, ligne_caret;
        for (long i = 0; i < longueur; ++i) {
            const char c = visible(source[std::size_t(i)]);
            if (i == debut && fin > debut)
                ligne_source += teinte(vert);
            ligne_source += c;
            if (i + 1 == fin && fin > debut)
                ligne_source += teinte(normal);
        }
        for (long i = 0; i < std::max(fin, caret + 1); ++i) {
            const char c = i < longueur ? source[std::size_t(i)] : ' ';
            if (i == std::min(debut, caret))
                ligne_caret += teinte(vert);
            ligne_caret += i == caret ? '^' : (i >= debut && i < fin) ? '~' : c == '\t' ? '\t' : ' ';
        }
        ligne_caret += teinte(normal);
        sortie.append(marge).append(numero).append(" | ").append(ligne_source).append(1, '\n');
        sortie.append(vide).append(" | ").append(ligne_caret).append(1, '\n');
    }
    os.write(sortie.data(), std::streamsize(sortie.size()));
}

std::string resume(const std::string& chemin, int erreurs, int avertissements)
{
    return chemin + " : " + pluriel(erreurs, "erreur") + ", " + pluriel(avertissements, "avertissement");
}
