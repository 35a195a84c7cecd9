// quarn-desassemble: a machine file read back as a quarn source that quarn
// assembles into the very same file.
//
// Status: 0 read back, 1 a file that no quarn source can give (nothing on
// standard output then), 2 a file that cannot be read or written, or a
// wrong command line.
#include <iostream>
#include <string>

#include "modele/desassemblage.h"
#include "modele/memoire.h"
#include "modele/source.h"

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

// Gives back the exit status 2, so that main can report the mistake and stop in a single return.
int erreur_d_usage(const std::string& texte)
{
    std::cerr << "quarn-desassemble : " << texte << "\nEssayez \"quarn-desassemble -h\".\n";
    return 2;
}

}  // namespace

// Arguments are taken from left to right and the first one that ends the run wins: "-x -h" is an
// error, "-h -x" prints the help. No file is touched until the whole line has been accepted.
int main(int argc, char** argv)
{
    tas_en_grandes_pages();
    std::string sortie;
    std::string fichier;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // From here on everything is a file name, so "-- -a.bin" reads the file -a.bin; a second
        // "--" is a name too.
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "-h" || argument == "--aide" || argument == "--help")) {
            std::cout << aide;
            return 0;
        } else if (options && (argument == "-v" || argument == "--version")) {
            std::cout << "quarn-desassemble " << QUARN_VERSION << "\n";
            return 0;
        } else if (options && argument == "-o") {
            // The next argument is taken as it stands, even if it looks like an option: "-o -h"
            // names the output "-h". With several -o, the last one holds.
            if (++i == argc)
                return erreur_d_usage("-o attend un nom de fichier");
            sortie = argv[i];
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // A lone "-" has size 1, so it passes this test and counts as a file name.
            return erreur_d_usage("option inconnue \"" + argument + "\"");
        } else if (!fichier.empty()) {
            return erreur_d_usage("un seul fichier a la fois");
        } else {
            fichier = argument;
        }
    }
    if (fichier.empty())
        return erreur_d_usage("aucun fichier a relire");

    std::string octets;
    const lecture lue = lit_octets(fichier, octets);
    if (lue != lecture::reussie) {
        std::cerr << "quarn-desassemble : impossible de lire " << fichier << " : " << raison(lue) << std::endl;
        return 2;
    }
    const desassemblage d = desassemble(octets);
    if (!d.reussi) {
        std::cerr << "quarn-desassemble : " << fichier << " : " << d.erreur << std::endl;
        return 1;
    }
    // An empty name means that no -o was given, so the source goes to standard output.
    if (sortie.empty()) {
        std::cout.write(d.source.data(), std::streamsize(d.source.size()));
        // Flushed before the stream is tested: a failed write of bytes still in the buffer would
        // otherwise come too late to change the status.
        std::cout.flush();
        return std::cout ? 0 : 2;
    }
    if (!ecrit_fichier(sortie, d.source)) {
        std::cerr << "quarn-desassemble : impossible d'ecrire " << sortie << std::endl;
        return 2;
    }
    return 0;
}
