#include "modele/compte_rendu.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "modele/caracteres.h"
#include "util/recherche.h"

namespace {

// gcc's default colours.
const char* const gras = "\033[01m\033[K";
const char* const rouge = "\033[01;31m\033[K";
const char* const magenta = "\033[01;35m\033[K";
const char* const cyan = "\033[01;36m\033[K";
const char* const vert = "\033[01;32m\033[K";
const char* const normal = "\033[m\033[K";

// The characters shown each side of the caret on a line longer than twice
// as many.
constexpr std::size_t fenetre = 80;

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

// n in decimal, written in tampon (24 characters).
std::string_view en_decimal(char (&tampon)[24], long n)
{
    return {tampon, std::size_t(std::to_chars(tampon, tampon + sizeof tampon, n).ptr - tampon)};
}

}  // namespace

lieu carte_lignes::lieu_de(long position)
{
    if (position < position_) {
        position_ = 0;
        ligne_ = 1;
        debut_ligne_ = 0;
    }
    if (reperes_ != nullptr)
        saute_au_repere(position);
    const char* const texte = texte_.data();
    const char* const debut = texte + position_;
    const char* const fin = texte + std::min<long>(position, long(texte_.size()));
    const long sauts = long(compte_octets(debut, fin, '\n', '\n'));
    if (sauts > 0) {
        ligne_ += sauts;
        debut_ligne_ = long(std::string_view(debut, std::size_t(fin - debut)).rfind('\n') + std::size_t(debut - texte)) + 1;
    }
    position_ = position;
    return {ligne_, position - debut_ligne_ + 1};
}

// Moves on to the last statement that starts at or before position, when
// it lies past the last offset asked for (a note may send the map back
// towards the top).
void carte_lignes::saute_au_repere(long position)
{
    const std::vector<enonce>& r = *reperes_;
    if (r.empty() || r.front().place.debut > position)
        return;
    repere_ = dernier_au_plus(r, 0, repere_, position, [](const enonce& e) { return long(e.place.debut); });
    const pile_place& place = r[repere_].place;
    if (place.debut <= position_)
        return;
    position_ = place.debut;
    ligne_ = place.ligne;
    // A statement starts a line, or follows a tab on it.
    const char* const texte = texte_.data();
    debut_ligne_ = place.debut;
    if (place.debut > 0 && texte[place.debut - 1] != '\n') {
        const std::size_t saut = std::string_view(texte, std::size_t(place.debut)).rfind('\n');
        debut_ligne_ = saut == std::string_view::npos ? 0 : long(saut) + 1;
    }
}

std::string_view carte_lignes::ligne() const
{
    const std::size_t debut = std::min(std::size_t(debut_ligne_), texte_.size());
    const std::size_t fin = texte_.find('\n', debut);
    return texte_.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut);
}

ecrivain_messages::ecrivain_messages(std::ostream& os, const std::string& chemin, std::string_view texte,
                                     bool couleur, const std::vector<enonce>* reperes)
    : os_(os), chemin_(chemin), carte_(texte, reperes), couleur_(couleur)
{
}

void ecrivain_messages::recoit(const message& m, const source_analysee& a)
{
    if (nombre_ == 0)
        carte_.prend_reperes(&a.enonces);
    ecrit(m);
}

const char* ecrivain_messages::teinte(const char* c) const
{
    return couleur_ ? c : "";
}

void ecrivain_messages::ecrit(const message& m)
{
    // Large writes: thousands of messages through the stream's operators
    // would cost more than the check itself.
    if (nombre_++ == 0)
        sortie_.reserve(1 << 17);
    if (sortie_.size() >= (1 << 16))
        vide();
    const lieu ici = carte_.lieu_de(m.position);
    const apparence a = apparence_de(m.niveau);
    char numero_[24], colonne_[24];
    const std::string_view numero = en_decimal(numero_, ici.ligne);
    const std::string_view colonne = en_decimal(colonne_, ici.colonne);

    // The first line, then the source line and the caret line below,
    // all written in place: there may be thousands. Room for all three:
    // the texts, the line number three times, the source line twice
    // (once as carets) and, within the 160, the colours, the blanks
    // and the separators. (std::copy: an empty view may have no data
    // at all.)
    std::string_view source = carte_.ligne();
    const std::size_t avant = sortie_.size();
    sortie_.resize(avant + chemin_.size() + colonne.size() + m.complet().size() + 3 * numero.size()
                   + 2 * source.size() + 160);
    char* p = sortie_.data() + avant;
    auto copie = [&p](std::string_view t) { p = std::copy(t.begin(), t.end(), p); };
    copie(teinte(gras));
    copie(chemin_);
    *p++ = ':';
    copie(numero);
    *p++ = ':';
    copie(colonne);
    *p++ = ':';
    copie(teinte(normal));
    *p++ = ' ';
    copie(teinte(a.couleur));
    copie(a.nom);
    copie(teinte(normal));
    *p++ = ' ';
    copie(m.complet());
    *p++ = '\n';
    if (source.empty()) {
        sortie_.resize(std::size_t(p - sortie_.data()));
        return;
    }
    // The underline stays on the caret's line. A long line shows only
    // the part around the caret, with "..." for what is left out.
    long debut_ligne = m.position - (ici.colonne - 1);
    std::string_view avant_coupure, apres_coupure;
    if (source.size() > 2 * fenetre) {
        const long depart = std::max(0L, ici.colonne - 1 - long(fenetre));
        const std::size_t garde = std::min(source.size() - std::size_t(depart), 2 * fenetre);
        if (depart > 0)
            avant_coupure = "...";
        if (std::size_t(depart) + garde < source.size())
            apres_coupure = "...";
        source = source.substr(std::size_t(depart), garde);
        debut_ligne += depart;
    }
    const long longueur = long(source.size());
    const long debut = std::clamp(m.debut - debut_ligne, 0L, longueur);
    const long fin = std::clamp(m.fin - debut_ligne, debut, longueur);
    const long caret = m.position - debut_ligne;
    const std::size_t largeur = std::max<std::size_t>(4, numero.size());

    // The source line, its underlined part coloured, then the caret
    // line: blanks (tabs where the source has them), the caret and the
    // underline.
    const long largeur_caret = std::max(fin, caret + 1);
    p = std::fill_n(p, largeur - numero.size(), ' ');
    copie(numero);
    copie(" | ");
    copie(avant_coupure);
    for (long i = 0; i < longueur; ++i) {
        if (couleur_ && i == debut && fin > debut)
            copie(vert);
        *p++ = visible(source[std::size_t(i)]);
        if (couleur_ && i + 1 == fin && fin > debut)
            copie(normal);
    }
    copie(apres_coupure);
    *p++ = '\n';
    p = std::fill_n(p, largeur, ' ');
    copie(" | ");
    p = std::fill_n(p, avant_coupure.size(), ' ');
    const long premier = std::min(debut, caret);
    for (long i = 0; i < largeur_caret; ++i) {
        if (couleur_ && i == premier)
            copie(vert);
        *p++ = i == caret                 ? '^'
               : i >= debut && i < fin    ? '~'
               : i < longueur && source[std::size_t(i)] == '\t' ? '\t'
                                          : ' ';
    }
    if (couleur_)
        copie(normal);
    *p++ = '\n';
    sortie_.resize(std::size_t(p - sortie_.data()));
}

void ecrivain_messages::vide()
{
    os_.write(sortie_.data(), std::streamsize(sortie_.size()));
    sortie_.clear();
}

void ecrit_messages(std::ostream& os, const std::string& chemin, std::string_view texte,
                    const std::vector<message>& messages, bool couleur, const std::vector<enonce>* reperes)
{
    ecrivain_messages ecrivain(os, chemin, texte, couleur, reperes);
    for (const message& m : messages)
        ecrivain.ecrit(m);
    ecrivain.fin();
}

namespace {

std::string note_erreurs_omises(const std::string& chemin, const source_analysee& a, long limite, bool couleur)
{
    if (a.erreurs_omises == 0)
        return "";
    auto teinte = [couleur](const char* c) { return couleur ? c : ""; };
    return std::string(teinte(gras)) + chemin + ":" + teinte(normal) + " " + teinte(cyan) + "note:" + teinte(normal)
           + " " + std::to_string(a.erreurs_omises) + (a.erreurs_omises > 1 ? " autres erreurs" : " autre erreur")
           + " au-dela des " + std::to_string(limite)
           + " premieres ne sont pas montrees (--limite-erreurs=N pour en voir N, 0 pour toutes)\n";
}

}  // namespace

void ecrit_bilan(std::ostream& os, const std::string& chemin, const source_analysee& a, long limite, bool couleur,
                 bool strict)
{
    os << note_erreurs_omises(chemin, a, limite, couleur) << resume(chemin, a.erreurs, a.avertissements, strict) << '\n';
}

void ecrit_verification(std::ostream& os, const std::string& chemin, std::string_view texte, const source_analysee& a,
                        long limite, bool couleur, bool strict)
{
    ecrit_messages(os, chemin, texte, a, couleur);
    ecrit_bilan(os, chemin, a, limite, couleur, strict);
}

std::string comptes(int erreurs, int avertissements)
{
    return pluriel(erreurs, "erreur") + ", " + pluriel(avertissements, "avertissement");
}

std::string resume(const std::string& chemin, int erreurs, int avertissements, bool strict)
{
    std::string texte = chemin + " : " + comptes(erreurs, avertissements);
    if (strict && avertissements > 0)
        texte += avertissements > 1 ? " (--strict : ils comptent comme des erreurs)"
                                    : " (--strict : il compte comme une erreur)";
    return texte;
}
