// The errors of the scanner and the grammar as the companion programs
// write them: the first error of each statement, with the text it spoils
// and a hint drawn from what was probably meant.
#include <algorithm>
#include <cstdio>

#include "modele/caracteres.h"
#include "modele/verification.h"

namespace {

std::string en_capitales(std::string mot)
{
    for (char& c : mot)
        c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return mot;
}

// What a word of label characters that quarn refused was probably meant
// to be: a keyword in mixed case, a C-style hexadecimal number, a label
// without its ":".
std::string conseil_mot(const std::string& mot)
{
    const std::string cle = mot_cle_casse_melangee(mot);
    if (!cle.empty())
        return "les mots-cles s'ecrivent tout en capitales ou tout en minuscules, \"" + mot + "\" s'ecrit " + cle
               + " ou " + en_minuscules(cle);
    if (mot.size() > 2 && mot[0] == '0' && (mot[1] == 'x' || mot[1] == 'X'))
        return "un nombre hexadecimal s'ecrit avec $ ($" + mot.substr(2) + ")";
    return "";
}

// A word as a message quotes it: a word of thousands of characters is cut.
std::string cite(std::string_view mot)
{
    constexpr std::size_t longueur_citee = 40;
    return mot.size() <= longueur_citee ? std::string(mot) : std::string(mot.substr(0, longueur_citee)) + "...";
}

// A character as a message shows it.
std::string montre(unsigned char c)
{
    if (c == '\r')
        return "\\r";
    if (c >= 0x20 && c < 0x7F)
        return std::string(1, char(c));
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    return code;
}

// True for a character that some token may begin with, or that ends or
// separates tokens.
bool commence_un_jeton(char c)
{
    return caractere_d_etiquette(static_cast<unsigned char>(c)) || c == ' ' || c == '\t' || c == '\n' || c == '/'
           || c == '$' || c == '%' || c == '-';
}

message erreur(long position, long debut, long fin, sorte_message sorte, std::string_view texte,
               std::string_view conseil, probleme origine)
{
    message m(gravite::erreur, sorte, position, debut, std::max(fin, debut + 1), std::string(texte), conseil);
    m.origine = origine;
    return m;
}

}  // namespace

std::string mot_cle_casse_melangee(const std::string& mot)
{
    const std::string capitales = en_capitales(mot);
    if (mot == capitales || mot == en_minuscules(mot))
        return "";
    for (const char* cle : mots_cles_du_langage)
        if (capitales == cle)
            return capitales;
    return "";
}

std::pair<long, long> mot_autour(std::string_view texte, long p)
{
    long debut = p;
    long fin = p;
    while (debut > 0 && caractere_d_etiquette(static_cast<unsigned char>(texte[std::size_t(debut - 1)])))
        --debut;
    while (fin < long(texte.size()) && caractere_d_etiquette(static_cast<unsigned char>(texte[std::size_t(fin)])))
        ++fin;
    return {debut, fin};
}

long fin_enonce(std::string_view texte, long p)
{
    const std::size_t fin = texte.find_first_of("\t\n", std::size_t(p));
    return fin == std::string::npos ? long(texte.size()) : long(fin);
}

std::string en_minuscules(std::string mot)
{
    for (char& c : mot)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return mot;
}

bool faits_d_analyse::signale(const diagnostic& d)
{
    // Only the first error of a statement counts, with the text it spoils:
    // the word it stands in, or the rest of the statement for a comment
    // that the scanner refused.
    const bool dans_l_erreur = d.debut_enonce == enonce_en_erreur_ && d.position < fin_gachee_;
    if (dans_l_erreur && (d.quoi == probleme::caractere_inconnu || d.quoi == probleme::syntaxe))
        return true;
    const std::string_view texte = r_.texte;
    switch (d.quoi) {
    case probleme::caractere_inconnu:
        caractere_inconnu(d);
        break;
    case probleme::syntaxe:
        erreur_de_syntaxe(d);
        break;
    case probleme::fin_manquante:
        ajoute(erreur(d.position, d.position, d.position + 1, sorte_message::fin_manquante,
                      "la fin de programme \"END\" manque", "", d.quoi),
               d);
        break;
    case probleme::echec_lecture: {
        const bool tampon = d.texte.find("buffer overflow") != std::string::npos;
        ajoute(tampon ? erreur(d.position, d.position, d.position + 1, sorte_message::jeton_trop_long,
                               "jeton trop long : un mot, un nombre, un commentaire ou une suite d'espaces de plus "
                               "de 16383 caracteres ; la verification s'arrete ici",
                               "", d.quoi)
                      : erreur(d.position, d.position, d.position + 1, sorte_message::lecture_interrompue,
                               "l'analyse s'arrete : " + d.texte, "", d.quoi),
               d);
        break;
    }
    default:
        break;
    }
    // A label at the head of a statement in error counts as defined.
    if (d.quoi == probleme::syntaxe || d.quoi == probleme::caractere_inconnu) {
        long debut = d.debut_enonce;
        while (debut < long(texte.size()) && texte[std::size_t(debut)] == ' ')
            ++debut;
        const auto [a, b] = mot_autour(texte, debut);
        if (b > a && debut == a)
            etiquettes_perdues_.push_back(texte.substr(std::size_t(a), std::size_t(b - a)));
    }
    return true;
}

void faits_d_analyse::range_etiquettes_perdues()
{
    std::sort(etiquettes_perdues_.begin(), etiquettes_perdues_.end());
    etiquettes_perdues_.erase(std::unique(etiquettes_perdues_.begin(), etiquettes_perdues_.end()),
                              etiquettes_perdues_.end());
}

bool faits_d_analyse::etiquette_perdue(std::string_view nom) const
{
    if (nom.empty() || nom.back() != ':')
        return false;
    nom.remove_suffix(1);
    return std::binary_search(etiquettes_perdues_.begin(), etiquettes_perdues_.end(), nom);
}

void faits_d_analyse::caractere_inconnu(const diagnostic& d)
{
    const std::string_view texte = r_.texte;
    const long p = d.position;
    const unsigned char c = static_cast<unsigned char>(d.texte.empty() ? 0 : d.texte[0]);
    const char suivant = p + 1 < long(texte.size()) ? texte[std::size_t(p + 1)] : '\n';
    const std::string debut = "caractere '" + montre(c) + "' non reconnu";
    message m = erreur(p, p, p + 1, sorte_message::caractere_inconnu, debut, "", d.quoi);

    if (caractere_d_etiquette(c)) {
        const auto [a, b] = mot_autour(texte, p);
        const std::string mot = cite(texte.substr(std::size_t(a), std::size_t(b - a)));
        std::string conseil = conseil_mot(mot);
        if (conseil.empty())
            conseil = "\"" + mot + "\" n'est ni une instruction ni un nombre ; une etiquette finit par \":\" (" + mot
                      + ":)";
        m = erreur(p, a, b, sorte_message::caractere_inconnu, debut, conseil, d.quoi);
    } else if (c == '/' && suivant == '*') {
        // Why the comment was refused: a character it may not hold, or no
        // "*/" before the end of the line.
        const char* const fin_texte = texte.data() + texte.size();
        const long q = long(fin_des_caracteres_de_commentaire(texte.data() + std::min(p + 2, long(texte.size())), fin_texte)
                            - texte.data());
        std::string raison;
        const unsigned char intrus = q < long(texte.size()) ? static_cast<unsigned char>(texte[std::size_t(q)]) : '\n';
        if (intrus >= 0x80)
            raison = "il contient l'octet " + montre(intrus)
                     + " (une lettre accentuee ?) ; un commentaire ne peut contenir ni tiret, ni guillemet, ni @, ^, |, "
                       "ni tabulation, ni lettre accentuee";
        else if (intrus != '\n')
            raison = "il contient '" + montre(intrus)
                     + "' ; un commentaire ne peut contenir ni tiret, ni guillemet, ni @, ^, |, ni tabulation, "
                       "ni lettre accentuee";
        else
            raison = "\"*/\" manque avant la fin de la ligne ; un commentaire tient sur une ligne";
        m = erreur(p, p, fin_enonce(texte, p), sorte_message::caractere_inconnu, debut, "commentaire refuse, " + raison,
                   d.quoi);
    } else {
        // The characters that follow and can begin no token are the same
        // mistake: one error for the run (a line of binary garbage is one).
        long fin = p + 1;
        while (fin < long(texte.size()) && !commence_un_jeton(texte[std::size_t(fin)]))
            ++fin;
        const long fin_ligne = c == ';' || c == '#' || c == '/' ? fin_enonce(texte, p) : fin;
        std::string conseil;
        switch (c) {
        case ';':
        case '#':
            conseil = "les commentaires s'ecrivent /* ... */";
            fin = fin_ligne;
            break;
        case '/':
            conseil = "les commentaires s'ecrivent /* ... */";
            fin = suivant == '/' ? fin_ligne : p + 1;
            break;
        case '$':
            conseil = "\"$\" doit etre suivi de chiffres hexadecimaux";
            break;
        case '%':
            conseil = "\"%\" doit etre suivi de chiffres binaires";
            break;
        case '-':
            conseil = "\"-\" doit etre suivi de chiffres decimaux";
            break;
        case ':':
            conseil = "une etiquette s'ecrit nom: sans espace avant \":\"";
            break;
        case '\r':
            conseil = "retour chariot seul : fin de ligne d'un autre systeme ?";
            break;
        case 0:
            conseil = "octet nul : ce fichier est-il bien un texte ?";
            break;
        default:
            if (c >= 0x80)
                conseil = "les lettres accentuees et les octets non ASCII ne sont admis nulle part";
            break;
        }
        m = erreur(p, p, fin, sorte_message::caractere_inconnu, debut, conseil, d.quoi);
    }
    ajoute(std::move(m), d);
}

void faits_d_analyse::erreur_de_syntaxe(const diagnostic& d)
{
    const std::string_view texte = r_.texte;
    const long p = d.position;
    const std::string debut = "\"" + cite(d.texte) + "\" inattendu";
    const auto [a, b] = mot_autour(texte, p);
    const std::string mot = cite(b > a ? texte.substr(std::size_t(a), std::size_t(b - a)) : std::string_view(d.texte));
    // A number can never begin a statement: when the statement's first token
    // is a number, the error is on it.
    const bool en_tete = d.jeton == genre_jeton::nombre && d.premier_jeton == genre_jeton::nombre;
    std::string conseil = conseil_mot(mot);
    if (!conseil.empty()) {
    } else if (d.jeton == genre_jeton::end) {
        conseil = "END commence une ligne, seul";
    } else if (en_tete) {
        if (a == p && d.texte[0] != '-')
            conseil = "une ligne commence par une instruction, ORG, END ou une etiquette ; si \"" + mot
                      + "\" est une etiquette, ecrire " + mot + ":";
        else
            conseil = "une ligne commence par une instruction, ORG, END ou une etiquette";
    } else if (d.premier_jeton == genre_jeton::etiquette) {
        conseil = "une etiquette est seule sur sa ligne : mettre la suite a la ligne suivante";
    } else if (d.jeton == genre_jeton::nombre || d.jeton == genre_jeton::etiquette) {
        conseil = "une instruction a au plus une operande";
    } else {
        conseil = "une ligne porte une seule instruction";
    }
    ajoute(erreur(p, std::min(a, p), std::max(b, p + long(d.texte.size())), sorte_message::syntaxe, debut, conseil,
                  d.quoi),
           d);
}

void faits_d_analyse::ajoute(message m, const diagnostic& d)
{
    m.debut_enonce = std::int32_t(d.debut_enonce);
    enonce_en_erreur_ = d.debut_enonce;
    fin_gachee_ = m.fin;
    r_.ajoute(std::move(m));
}
