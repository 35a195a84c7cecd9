// quarn-verifie: every error and warning of one or more sources, in one
// run, each with its line and column, on standard output. Writes nothing
// else: no log, no machine file, no box.
//
// Status: 0 when no file has an error, 1 when one has (or, with --strict,
// a warning), 2 when a file cannot be read or the command line is wrong.
#include <iostream>
#include <string>

#include <unistd.h>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const aide =
    "usage : quarn-verifie [OPTION]... FICHIER...\n"
    "Verifie des sources de quarn et donne chaque erreur et chaque avertissement\n"
    "avec sa ligne et sa colonne. \"prog\" et \"prog.qn\" designent le meme source.\n"
    "\n"
    "  --couleur=QUAND  colorer les messages : auto (sur un terminal, par defaut),\n"
    "                   toujours ou jamais ; NO_COLOR est respecte en auto\n"
    "  --strict         les avertissements comptent comme des erreurs pour le statut\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Statut : 0 sans erreur, 1 si un source a une erreur, 2 si un fichier ne peut\n"
    "pas etre lu.\n";


}  // namespace

int main(int argc, char** argv)
{
    ligne_de_commande commande("quarn-verifie", aide,
                               {{"couleur", 0, "auto, toujours ou jamais"}, {"strict", 0, nullptr}});
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return *fin;
    choix_couleur choix = choix_couleur::automatique;
    if (commande.donnee("couleur") && !lit_choix_couleur(commande.valeur("couleur"), choix))
        return commande.refuse("--couleur attend auto, toujours ou jamais");
    const bool strict = commande.donnee("strict");
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a verifier");

    const bool couleur = couleurs_voulues(choix, STDOUT_FILENO);
    bool illisible = false;
    bool en_erreur = false;
    std::string texte;
    for (const std::string& fichier : commande.operandes()) {
        const std::string chemin = nom_de_base(fichier) + ".qn";
        const lecture lue = lit_source(chemin, texte, taille_source_max);
        if (lue != lecture::reussie) {
            std::cout.flush();
            std::cerr << "quarn-verifie : impossible de lire " << chemin << " : " << raison(lue) << std::endl;
            illisible = true;
            continue;
        }
        const source_analysee a = analyse(texte);
        ecrit_messages(std::cout, chemin, texte, a, couleur);
        std::cout << resume(chemin, a.erreurs, a.avertissements) << '\n';
        en_erreur = en_erreur || a.erreurs > 0 || (strict && a.avertissements > 0);
    }
    std::cout.flush();
    return illisible ? 2 : en_erreur ? 1 : 0;
}
