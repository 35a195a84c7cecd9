#include "modele/diagnostic.h"

#include <cstdlib>
#include <iostream>

#include "util/Stringpp.h"
#include "util/formspp.h"

namespace {

std::string numero(int ligne)
{
    return unslong2S(static_cast<unsigned>(ligne));
}

}  // namespace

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
    case probleme::echec_lecture:
        return d.texte;  // the scanner's own message
    }
    return d.texte;
}

void rapporteur_quarn::signale(const diagnostic& d)
{
    if (d.quoi == probleme::echec_lecture) {
        // The scanner's failures are not the student's: one line, no box.
        std::cerr << d.texte << std::endl;
        std::exit(2);
    }
    erreur_fatale(message_quarn(d));
}

rapporteur& rapport_quarn()
{
    static rapporteur_quarn rapport;
    return rapport;
}
