// What quarn's scanner makes of each character of a text, the reference the
// editors' highlighting is compared with.
//
//   editeurs_jetons FICHIER
//
// Writes one line per line of the file, as long as it, with one letter per
// character: m a keyword, n a number, e a label, c a comment, x the "/*" of
// a comment the scanner refuses, "." anything else (spaces, tabs,
// characters no token takes). Status 2 when the file cannot be read or the
// scanner gives up.
//
// The scanner skips spaces and comments without a token: what lies between
// two tokens is spaces around at most one comment, since a comment reaches
// to the last "*/" before the first character it may not hold, and spaces
// and comments hold none.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "modele/diagnostic.h"
#include "modele/lex_pile.h"
#include "parse_pile.hpp"

namespace {

// The characters no token takes are heard of here and left plain.
class silencieux : public rapporteur {
public:
    bool signale(const diagnostic&) override { return true; }
};

// Marks the spaces and the comment between two tokens; false when that text
// is neither.
bool marque_intervalle(const std::string& texte, long debut, long fin, std::string& classes)
{
    while (debut < fin && texte[std::size_t(debut)] == ' ')
        ++debut;
    while (fin > debut && texte[std::size_t(fin - 1)] == ' ')
        --fin;
    if (debut == fin)
        return true;
    if (fin - debut < 4 || texte.compare(std::size_t(debut), 2, "/*") != 0
        || texte.compare(std::size_t(fin - 2), 2, "*/") != 0)
        return false;
    classes.replace(std::size_t(debut), std::size_t(fin - debut), std::size_t(fin - debut), 'c');
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage : editeurs_jetons FICHIER\n";
        return 2;
    }
    std::ifstream fichier(argv[1], std::ios::binary);
    std::ostringstream lu;
    lu << fichier.rdbuf();
    if (!fichier) {
        std::cerr << "editeurs_jetons : impossible de lire " << argv[1] << "\n";
        return 2;
    }
    const std::string texte = lu.str();
    std::string classes(texte.size(), '.');

    silencieux rapport;
    std::istringstream entree(texte);
    std::ostringstream sortie;
    pileFlexLexer scanner(&entree, &sortie, rapport);
    long apres_precedent = 0;
    {
        for (int code = scanner.yylex();; code = scanner.yylex()) {
            if (code == 0 && scanner.arrete()) {
                std::cerr << "editeurs_jetons : le scanner abandonne\n";
                return 2;
            }
            const long debut = code == 0 ? long(texte.size()) : scanner.debut_jeton();
            const long fin = code == 0 ? debut : scanner.fin_jeton();
            if (!marque_intervalle(texte, apres_precedent, debut, classes)) {
                std::cerr << "editeurs_jetons : ni espace ni commentaire entre les positions "
                          << apres_precedent << " et " << debut << "\n";
                return 2;
            }
            if (code == 0)
                break;
            // A refused "/*" gives its "/" alone, then its "*" alone: both
            // are marked with the first. Other tokens leave the "." as it is.
            char classe = '.';
            long longueur = fin - debut;
            if (code >= TOKEN_PUSH && code <= TOKEN_END)
                classe = 'm';
            else if (code == TOKEN_NOMBRE)
                classe = 'n';
            else if (code == TOKEN_ETIQUETTE)
                classe = 'e';
            else if (code == TOKEN_OTHER && texte.compare(std::size_t(debut), 2, "/*") == 0) {
                classe = 'x';
                longueur = 2;
            }
            if (classe != '.')
                classes.replace(std::size_t(debut), std::size_t(longueur), std::size_t(longueur), classe);
            apres_precedent = fin;
        }
    }

    // The line feeds stay as they are, every other character gives its class.
    for (std::size_t i = 0; i < texte.size(); ++i)
        std::cout << (texte[i] == '\n' ? '\n' : classes[i]);
    return 0;
}
