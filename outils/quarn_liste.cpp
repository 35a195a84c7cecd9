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

#include "modele/compte_rendu.h"
#include "modele/listage.h"
#include "modele/memoire.h"
#include "modele/source.h"
#include "modele/verification.h"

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

int erreur_d_usage(const std::string& texte)
{
    std::cerr << "quarn-liste : " << texte << "\nEssayez \"quarn-liste -h\".\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    tas_en_grandes_pages();
    choix_couleur choix = choix_couleur::automatique;
    std::string sortie;
    std::string fichier;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--aide" || argument == "--help")) {
            std::cout << aide;
            return 0;
        } else if (options && (argument == "-v" || argument == "--version")) {
            std::cout << "quarn-liste " << QUARN_VERSION << "\n";
            return 0;
        } else if (options && argument == "-o") {
            if (++i == argc)
                return erreur_d_usage("-o attend un nom de fichier");
            sortie = argv[i];
        } else if (options && argument.rfind("--couleur=", 0) == 0) {
            if (!lit_choix_couleur(argument.substr(10), choix))
                return erreur_d_usage("--couleur attend auto, toujours ou jamais");
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            return erreur_d_usage("option inconnue \"" + argument + "\"");
        } else if (!fichier.empty()) {
            return erreur_d_usage("un seul fichier a la fois");
        } else {
            fichier = argument;
        }
    }
    if (fichier.empty())
        return erreur_d_usage("aucun fichier a lister");

    const std::string chemin = nom_de_base(fichier) + ".qn";
    texte_source source;
    const lecture lue = source.lit(chemin);
    if (lue != lecture::reussie) {
        std::cerr << "quarn-liste : impossible de lire " << chemin << " : " << raison(lue) << std::endl;
        return 2;
    }
    const std::string_view texte = source.texte();
    // The source and its check stay to the end (see termine).
    const verification v = verifie(texte);
    if (!v.messages.empty()) {
        ecrit_messages(std::cerr, chemin, texte, v.messages, couleurs_voulues(choix, STDERR_FILENO), &v.analyse.places);
        std::cerr << resume(chemin, v.erreurs, v.avertissements) << std::endl;
    }
    if (v.erreurs > 0)
        termine(1);
    if (sortie.empty()) {
        liste(std::cout, texte, v);
        std::cout.flush();
        termine(std::cout ? 0 : 2);
    }
    std::ofstream fichier_sortie(sortie, std::ios::binary | std::ios::trunc);
    if (fichier_sortie)
        liste(fichier_sortie, texte, v);
    fichier_sortie.close();
    if (!fichier_sortie) {
        std::cerr << "quarn-liste : impossible d'ecrire " << sortie << std::endl;
        termine(2);
    }
    termine(0);
}
