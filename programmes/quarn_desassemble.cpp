// quarn-desassemble: a machine file read back as a quarn source that quarn
// assembles into the very same file.
//
// Status: 0 read back, 1 a file that no quarn source can give (nothing on
// standard output then), 2 a file that cannot be read or written, or a
// wrong command line.
#include <iostream>
#include <new>
#include <string>

#include "modele/desassemblage.h"
#include "modele/pile.h"
#include "plateforme/ecriture.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const programme = "quarn-desassemble";

const char* const aide =
    "usage : quarn-desassemble [OPTION]... FICHIER.bin\n"
    "Relit un fichier machine de quarn et ecrit un source que quarn assemble en\n"
    "exactement le meme fichier.\n"
    "\n"
    "  -o SORTIE        ecrire le source dans le fichier SORTIE (- : la sortie\n"
    "                   standard)\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Statut : 0 source ecrit, 1 fichier qu'aucun source quarn ne peut donner,\n"
    "2 fichier illisible ou impossible a ecrire.\n";

int desassemble_fichier(int argc, char** argv)
{
    ligne_de_commande commande(programme, aide, {{"sortie", 'o', "un nom de fichier"}});
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return *fin;
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a relire");
    if (commande.operandes().size() > 1)
        return commande.refuse("un seul fichier a la fois");
    const std::string& fichier = commande.operandes().front();
    const std::string sortie = commande.donnee("sortie") ? commande.valeur("sortie") : "-";
    if (sortie != "-" && meme_fichier(sortie, fichier)) {
        std::cerr << programme << " : " << sortie << " est le fichier source lui-meme : rien n'est ecrit" << std::endl;
        return 2;
    }

    // A machine file has at most 65535 bytes (its length field has 16
    // bits): one more tells that this is none, whatever follows.
    std::string octets;
    const lecture lue = lit_octets(fichier, octets, longueur_fichier_max);
    if (lue == lecture::trop_grand) {
        std::cerr << programme << " : " << fichier << " : plus de " << longueur_fichier_max
                  << " octets, un fichier machine en a au plus " << longueur_fichier_max << std::endl;
        return 1;
    }
    if (lue != lecture::reussie) {
        std::cerr << programme << " : impossible de lire " << fichier << " : " << raison(lue) << std::endl;
        return 2;
    }
    const desassemblage d = desassemble(octets);
    if (!d.reussi) {
        std::cerr << programme << " : " << fichier << " : " << d.erreur << std::endl;
        return 1;
    }
    if (sortie == "-")
        return ecrit_sortie_standard(programme, d.source) ? 0 : 2;
    return ecrit_fichier(programme, sortie, [&](std::ostream& os) { os.write(d.source.data(), std::streamsize(d.source.size())); })
               ? 0
               : 2;
}

}  // namespace

int main(int argc, char** argv)
{
    return lance(programme, desassemble_fichier, argc, argv);
}
