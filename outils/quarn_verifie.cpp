// quarn-verifie: every error and warning of one or more sources, in one
// run, each with its line and column, on standard output. Writes nothing
// else: no log, no machine file, no box.
//
// Status: 0 when no file has an error, 1 when one has (or, with --strict,
// a warning), 2 when a file cannot be read or the command line is wrong.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "modele/compte_rendu.h"
#include "modele/memoire.h"
#include "modele/source.h"
#include "modele/verification.h"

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

int erreur_d_usage(const std::string& texte)
{
    std::cerr << "quarn-verifie : " << texte << "\nEssayez \"quarn-verifie -h\".\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    tas_en_grandes_pages();
    choix_couleur choix = choix_couleur::automatique;
    bool strict = false;
    std::vector<std::string> fichiers;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--aide" || argument == "--help")) {
            std::cout << aide;
            return 0;
        } else if (options && (argument == "-v" || argument == "--version")) {
            std::cout << "quarn-verifie " << QUARN_VERSION << "\n";
            return 0;
        } else if (options && argument == "--strict") {
            strict = true;
        } else if (options && argument.rfind("--couleur=", 0) == 0) {
            if (!lit_choix_couleur(argument.substr(10), choix))
                return erreur_d_usage("--couleur attend auto, toujours ou jamais");
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            return erreur_d_usage("option inconnue \"" + argument + "\"");
        } else {
            fichiers.push_back(argument);
        }
    }
    if (fichiers.empty())
        return erreur_d_usage("aucun fichier a verifier");

    const bool couleur = couleurs_voulues(choix, STDOUT_FILENO);
    bool illisible = false;
    bool en_erreur = false;
    // The last source and its check stay to the end (see termine).
    texte_source source;
    verification v;
    for (const std::string& fichier : fichiers) {
        const std::string chemin = nom_de_base(fichier) + ".qn";
        const lecture lue = source.lit(chemin);
        if (lue != lecture::reussie) {
            std::cout.flush();
            std::cerr << "quarn-verifie : impossible de lire " << chemin << " : " << raison(lue) << std::endl;
            illisible = true;
            continue;
        }
        const std::string_view texte = source.texte();
        v = verifie(texte);
        ecrit_messages(std::cout, chemin, texte, v.messages, couleur, &v.analyse.places);
        std::cout << resume(chemin, v.erreurs, v.avertissements) << '\n';
        en_erreur = en_erreur || v.erreurs > 0 || (strict && v.avertissements > 0);
    }
    termine(illisible ? 2 : en_erreur ? 1 : 0);
}
