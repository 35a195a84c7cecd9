// quarn-liste: the listing of a source, one row per statement with its
// line, address, bytes and text, then the label table. A source with
// errors gets quarn-verifie's messages on standard error and no listing;
// warnings go there too, and the listing is written.
//
// Status: 0 listed, 1 errors in the source, 2 a file that cannot be read or
// written, or a wrong command line.
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include <unistd.h>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "modele/listage.h"
#include "plateforme/ecriture.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const programme = "quarn-liste";

const char* const aide =
    "usage : quarn-liste [OPTION]... FICHIER\n"
    "Ecrit le listage d'un source de quarn : chaque instruction avec sa ligne, son\n"
    "adresse et ses octets, puis la table des etiquettes. \"prog\" et \"prog.qn\"\n"
    "designent le meme source.\n"
    "\n"
    "  -o SORTIE        ecrire le listage dans le fichier SORTIE (- : la sortie\n"
    "                   standard)\n"
    "  --couleur=QUAND  colorer les messages : auto, toujours ou jamais\n"
    "  --limite-erreurs=N  montrer au plus N erreurs (100 par defaut, 0 : toutes)\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Un source a au plus 16 Mio (16777216 octets).\n"
    "Statut : 0 listage ecrit, 1 erreurs dans le source, 2 fichier illisible ou\n"
    "impossible a ecrire.\n";

int liste_source(int argc, char** argv)
{
    ligne_de_commande commande(programme, aide,
                               {{"sortie", 'o', "un nom de fichier"},
                                {"couleur", 0, "auto, toujours ou jamais"},
                                {"limite-erreurs", 0, "un nombre"}});
    choix_couleur choix;
    options_analyse options;
    if (const std::optional<int> fin = lit_avec_messages(commande, argc, argv, choix, options.limite_erreurs))
        return *fin;
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a lister");
    if (commande.operandes().size() > 1)
        return commande.refuse("un seul fichier a la fois");
    const std::string sortie = commande.donnee("sortie") ? commande.valeur("sortie") : "-";

    const std::string chemin = nom_de_base(commande.operandes().front()) + ".qn";
    if (sortie != "-" && meme_fichier(sortie, chemin)) {
        std::cerr << programme << " : " << sortie << " est le fichier source lui-meme : rien n'est ecrit" << std::endl;
        return 2;
    }
    source_lue source;
    if (!lit_source(programme, source, chemin))
        return 2;
    const std::string_view texte = source.texte();
    // The messages are written as the analysis makes them.
    const bool couleur = couleurs_voulues(choix, STDERR_FILENO);
    ecrivain_messages ecrivain(std::cerr, chemin, texte, couleur);
    options.recepteur = &ecrivain;
    const source_analysee a = analyse(texte, options);
    if (ecrivain.nombre() > 0)
        ecrit_bilan(std::cerr, chemin, a, options.limite_erreurs, couleur);
    if (a.erreurs > 0)
        return 1;
    if (sortie == "-") {
        liste(std::cout, texte, a);
        return termine_sortie_standard(programme) ? 0 : 2;
    }
    return ecrit_fichier(programme, sortie, [&](std::ostream& os) { liste(os, texte, a); }) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    return lance(programme, liste_source, argc, argv);
}
