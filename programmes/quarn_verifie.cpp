// quarn-verifie: every error and warning of one or more sources, in one
// run, each with its line and column, on standard output. Writes nothing
// else: no log, no machine file, no box.
//
// Status: 0 when no file has an error, 1 when one has (or, with --strict,
// a warning), 2 when a file cannot be read, standard output cannot be
// written, or the command line is wrong.
#include <iostream>
#include <new>
#include <string>

#include <unistd.h>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "plateforme/ecriture.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const programme = "quarn-verifie";

const char* const aide =
    "usage : quarn-verifie [OPTION]... FICHIER...\n"
    "Verifie des sources de quarn et donne chaque erreur et chaque avertissement\n"
    "avec sa ligne et sa colonne. \"prog\" et \"prog.qn\" designent le meme source.\n"
    "\n"
    "  --couleur=QUAND  colorer les messages : auto (sur un terminal, par defaut),\n"
    "                   toujours ou jamais ; NO_COLOR est respecte en auto\n"
    "  --strict         les avertissements comptent comme des erreurs pour le statut\n"
    "  --limite-erreurs=N  montrer au plus N erreurs par source (100 par defaut,\n"
    "                   0 : toutes) ; les autres sont comptees\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Un source a au plus 16 Mio (16777216 octets).\n"
    "Statut : 0 sans erreur, 1 si un source a une erreur, 2 si un fichier ne peut\n"
    "pas etre lu ou la sortie ecrite.\n";

int verifie(int argc, char** argv)
{
    ligne_de_commande commande(programme, aide,
                               {{"couleur", 0, "auto, toujours ou jamais"},
                                {"strict", 0, nullptr},
                                {"limite-erreurs", 0, "un nombre"}});
    choix_couleur choix;
    options_analyse options;
    options.codes = false;  // the messages are all it writes
    if (const std::optional<int> fin = lit_avec_messages(commande, argc, argv, choix, options.limite_erreurs))
        return *fin;
    const bool strict = commande.donnee("strict");
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a verifier");

    const bool couleur = couleurs_voulues(choix, STDOUT_FILENO);
    bool illisible = false;
    bool en_erreur = false;
    source_lue source;
    for (const std::string& fichier : commande.operandes()) {
        const std::string chemin = nom_de_base(fichier) + ".qn";
        if (!lit_source(programme, source, chemin)) {
            illisible = true;
            continue;
        }
        const std::string_view texte = source.texte();
        // The messages are written as the analysis makes them.
        ecrivain_messages ecrivain(std::cout, chemin, texte, couleur);
        options.recepteur = &ecrivain;
        const source_analysee a = analyse(texte, options);
        ecrit_bilan(std::cout, chemin, a, options.limite_erreurs, couleur, strict);
        en_erreur = en_erreur || a.erreurs > 0 || (strict && a.avertissements > 0);
    }
    if (!termine_sortie_standard(programme))
        return 2;
    return illisible ? 2 : en_erreur ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return lance(programme, verifie, argc, argv);
}
