// quarn-liste: the listing of a source, one row per statement with its
// line, address, bytes and text, then the label table. A source with
// errors gets quarn-verifie's messages on standard error and no listing;
// warnings go there too, and the listing is written.
//
// Status: 0 listed, 1 errors in the source, 2 a file that cannot be read or
// written, or a wrong command line.
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "modele/listage.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const aide =
    "usage : quarn-liste [OPTION]... FICHIER\n"
    "Ecrit le listage d'un source de quarn : chaque instruction avec sa ligne, son\n"
    "adresse et ses octets, puis la table des etiquettes. \"prog\" et \"prog.qn\"\n"
    "designent le meme source.\n"
    "\n"
    "  -o SORTIE        ecrire le listage dans le fichier SORTIE\n"
    "  --couleur=QUAND  colorer les messages : auto, toujours ou jamais\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Statut : 0 listage ecrit, 1 erreurs dans le source, 2 fichier illisible ou\n"
    "impossible a ecrire.\n";


}  // namespace

int main(int argc, char** argv)
{
    ligne_de_commande commande("quarn-liste", aide,
                               {{"sortie", 'o', "un nom de fichier"}, {"couleur", 0, "auto, toujours ou jamais"}});
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return *fin;
    choix_couleur choix = choix_couleur::automatique;
    if (commande.donnee("couleur") && !lit_choix_couleur(commande.valeur("couleur"), choix))
        return commande.refuse("--couleur attend auto, toujours ou jamais");
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a lister");
    if (commande.operandes().size() > 1)
        return commande.refuse("un seul fichier a la fois");
    const std::string sortie = commande.donnee("sortie") ? commande.valeur("sortie") : "-";

    const std::string chemin = nom_de_base(commande.operandes().front()) + ".qn";
    std::string texte;
    const lecture lue = lit_source(chemin, texte, taille_source_max);
    if (lue != lecture::reussie) {
        std::cerr << "quarn-liste : impossible de lire " << chemin << " : " << raison(lue) << std::endl;
        return 2;
    }
    const source_analysee a = analyse(texte);
    if (!a.messages.empty()) {
        ecrit_messages(std::cerr, chemin, texte, a, couleurs_voulues(choix, STDERR_FILENO));
        std::cerr << resume(chemin, a.erreurs, a.avertissements) << std::endl;
    }
    if (a.erreurs > 0)
        return 1;
    if (sortie == "-") {
        liste(std::cout, texte, a);
        std::cout.flush();
        return std::cout ? 0 : 2;
    }
    std::ofstream fichier_sortie(sortie, std::ios::binary | std::ios::trunc);
    if (fichier_sortie)
        liste(fichier_sortie, texte, a);
    fichier_sortie.close();
    if (!fichier_sortie) {
        std::cerr << "quarn-liste : impossible d'ecrire " << sortie << std::endl;
        return 2;
    }
    return 0;
}
