// quarn-desassemble: a machine file read back as a quarn source that quarn
// assembles into the very same file.
//
// Status: 0 read back, 1 a file that no quarn source can give (nothing on
// standard output then), 2 a file that cannot be read or written, or a
// wrong command line.
#include <fstream>
#include <iostream>
#include <string>

#include "modele/desassemblage.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const aide =
    "usage : quarn-desassemble [OPTION]... FICHIER.bin\n"
    "Relit un fichier machine de quarn et ecrit un source que quarn assemble en\n"
    "exactement le meme fichier.\n"
    "\n"
    "  -o SORTIE        ecrire le source dans le fichier SORTIE\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Statut : 0 source ecrit, 1 fichier qu'aucun source quarn ne peut donner,\n"
    "2 fichier illisible ou impossible a ecrire.\n";

}  // namespace

int main(int argc, char** argv)
{
    ligne_de_commande commande("quarn-desassemble", aide, {{"sortie", 'o', "un nom de fichier"}});
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return *fin;
    if (commande.operandes().empty())
        return commande.refuse("aucun fichier a relire");
    if (commande.operandes().size() > 1)
        return commande.refuse("un seul fichier a la fois");
    const std::string& fichier = commande.operandes().front();
    const std::string sortie = commande.donnee("sortie") ? commande.valeur("sortie") : "-";

    std::string octets;
    const lecture lue = lit_octets(fichier, octets, std::size_t(1) << 30);
    if (lue != lecture::reussie) {
        std::cerr << "quarn-desassemble : impossible de lire " << fichier << " : " << raison(lue) << std::endl;
        return 2;
    }
    const desassemblage d = desassemble(octets);
    if (!d.reussi) {
        std::cerr << "quarn-desassemble : " << fichier << " : " << d.erreur << std::endl;
        return 1;
    }
    if (sortie == "-") {
        std::cout.write(d.source.data(), std::streamsize(d.source.size()));
        std::cout.flush();
        return std::cout ? 0 : 2;
    }
    std::ofstream f(sortie, std::ios::binary | std::ios::trunc);
    f.write(d.source.data(), std::streamsize(d.source.size()));
    f.close();
    if (!f) {
        std::cerr << "quarn-desassemble : impossible d'ecrire " << sortie << std::endl;
        return 2;
    }
    return 0;
}
