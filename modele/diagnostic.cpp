/*
 * Keeps the first error that stops an assembly, then derives from that diagnostic alone the French
 * text and the end status quarn gives for it; nothing is printed or ended here.
 */
#include "modele/diagnostic.h"

#include "util/Stringpp.h"

namespace {

std::string numero(int ligne)
{
    return unslong2S(static_cast<unsigned>(ligne));
}

}  // namespace

bool premier_probleme_seul::signale(const diagnostic& d)
{
    // Tested before anything is stored, so a warning never takes the place of the first error in
    // premier.
    if (d.quoi == probleme::directive_inconnue)
        return true;  // a warning: the work goes on
    // Once trouve is set, a later error leaves premier as it is but still gets false.
    if (!trouve) {
        trouve = true;
        premier = d;
    }
    return false;
}

std::string message_quarn(const diagnostic& d)
{
    switch (d.quoi) {
    case probleme::caractere_inconnu:
        return "ERREUR ligne " + numero(d.ligne) + " : instruction non reconnue : "
               + d.texte.c_str()  // a NUL byte shows as nothing
               + "\n\n        Est-ce une etiquette ?";
    case probleme::syntaxe:
        return "ERREUR de syntaxe en ligne " + numero(d.ligne) + " :\n"
               "  tentative de decodage de la chaine debutant par \"" + d.texte + "\"\n"
               "  peut-etre est-ce une etiquette ne finissant pas par \":\" ?\n";
    case probleme::fin_manquante:
        return "ERREUR de syntaxe en ligne " + numero(d.ligne) + " :\n"
               "La fin de programme \"END\" est peut-etre manquante ?\n";
    case probleme::etiquette_double:
        return "ERREUR ligne " + numero(d.ligne) + ": etiquette \"" + d.texte + "\" deja definie!";
    case probleme::etiquette_introuvable:
        return "ERREUR ligne " + numero(d.ligne) + " : etiquette \"" + d.texte + "\" introuvable!";
    case probleme::programme_trop_long:
        return "ERREUR ligne " + numero(d.ligne)
               + " : programme trop long, le fichier machine depasserait 65535 octets!";
    case probleme::directive_inconnue:
        // Adding one undoes the minus one of program model problems: a ligne of 4 shows as 5.
        return "WARNING: directive inconnue a la ligne " + std::to_string(d.ligne + 1);
    // With no default label, a compiler can warn when a new probleme lacks its case.
    case probleme::echec_lecture:
        break;
    }
    return d.texte;  // the scanner's own message
}

int statut_quarn(const diagnostic& d)
{
    return d.quoi == probleme::echec_lecture ? 2 : 1;
}
