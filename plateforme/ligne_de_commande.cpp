/*
 * Turns the arguments into option values and operands, then settles the options shared by programs
 * that write messages. lit builds the getopt_long tables from the options given to the
 * constructor, and files each value under the option's long name, which donnee and valeur then
 * look up; lit must therefore run before them. An optional status travels back up: a value means
 * that the program ends with it, nothing means that it goes on. couleurs_voulues later turns the
 * colour choice into a yes or no for one descriptor.
 */
#include "plateforme/ligne_de_commande.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <getopt.h>
#include <unistd.h>

#include "modele/analyse.h"
#include "version.h"

namespace {

// lit tests these keys before the program's own options, so a program cannot use h or v as the
// letter of another option.
constexpr int cle_aide = 'h';
constexpr int cle_version = 'v';

}  // namespace

ligne_de_commande::ligne_de_commande(const char* programme, const char* aide,
                                     std::initializer_list<option_programme> options)
    : programme_(programme), aide_(aide), options_(options)
{
}

std::optional<int> ligne_de_commande::lit(int argc, char** argv)
{
    // getopt_long's table: the program's options, then help and version;
    // an option without a letter answers with 256 plus its rank.
    std::vector<option> longues;
    std::string courtes = ":hv";  // ':' first: a missing value is told apart
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const option_programme& o = options_[i];
        // A letter is its own key, and the ranks start above every plain letter: the option at
        // index 2 without a letter answers 258, which de_cle turns back into 2.
        const int cle = o.courte != 0 ? o.courte : 256 + int(i);
        longues.push_back({o.longue, o.valeur != nullptr ? required_argument : no_argument, nullptr, cle});
        if (o.courte != 0) {
            // With the single option o that takes a value, the string becomes ":hvo:".
            courtes += o.courte;
            if (o.valeur != nullptr)
                courtes += ':';
        }
    }
    longues.push_back({"aide", no_argument, nullptr, cle_aide});
    longues.push_back({"help", no_argument, nullptr, cle_aide});
    longues.push_back({"version", no_argument, nullptr, cle_version});
    // getopt_long finds the end of the table by this zero entry.
    longues.push_back({nullptr, 0, nullptr, 0});

    opterr = 0;  // the refusals are ours, in French
    optind = 1;
    for (;;) {
        int rang_long = -1;
        const int cle = getopt_long(argc, argv, courtes.c_str(), longues.data(), &rang_long);
        if (cle == -1)
            break;
        const char* const argument = argv[optind - 1];
        if (cle == cle_aide) {
            std::cout << aide_ << std::flush;
            // The flush brings out a write error, such as a full disk, while the status can still
            // tell it.
            return std::cout ? 0 : 2;
        }
        if (cle == cle_version) {
            std::cout << programme_ << " " << version_quarn << std::endl;
            return std::cout ? 0 : 2;
        }
        const bool forme_longue = std::strncmp(argument, "--", 2) == 0;
        if (cle == ':') {  // optopt: the option that wanted a value
            const option_programme& o = de_cle(optopt);
            return refuse((forme_longue ? std::string("--") + o.longue : std::string("-") + o.courte) + " attend "
                          + o.valeur);
        }
        if (cle == '?') {
            // "--aide=3" comes here with optopt set to the key of the option, and the text is cut
            // at "=" to name "--aide". An unknown long option leaves optopt at 0 and is quoted
            // whole below; an unknown letter is in optopt itself.
            if (optopt != 0 && forme_longue)  // a known option given a value
                return refuse("\"" + std::string(argument, std::strcspn(argument, "=")) + "\" ne prend pas de valeur");
            return refuse("option inconnue \""
                          + (optopt != 0 ? std::string("-") + char(optopt) : std::string(argument)) + "\"");
        }
        const option_programme& o = de_cle(cle);
        // Filed under the long name, "-o x" and "--sortie x" are one option, and the last one
        // given wins. An option without a value stores an empty string, so that donnee still finds
        // it.
        valeurs_[o.longue] = optarg != nullptr ? optarg : "";
    }
    // GNU getopt_long moves the operands behind the options as it goes, so they all stand from
    // optind on, even those typed between options.
    for (int i = optind; i < argc; ++i)
        operandes_.emplace_back(argv[i]);
    return std::nullopt;
}

const option_programme& ligne_de_commande::de_cle(int cle) const
{
    if (cle >= 256)
        return options_[std::size_t(cle - 256)];
    for (const option_programme& o : options_)
        if (o.courte == cle)
            return o;
    return options_.front();  // (getopt_long answers only with the keys it was given)
}
int ligne_de_commande::refuse(const std::string& texte) const
{
    std::cerr << programme_ << " : " << texte << "\nEssayez \"" << programme_ << " -h\"." << std::endl;
    return 2;
}

bool lit_limite_erreurs(const ligne_de_commande& commande, long& limite)
{
    limite = limite_erreurs_habituelle;
    if (!commande.donnee("limite-erreurs"))
        return true;
    const std::string& texte = commande.valeur("limite-erreurs");
    // Nine digits at most give 999999999, which fits a 32-bit long, so std::stol cannot throw.
    // Signs and spaces are refused too, and limite then keeps the usual value.
    if (texte.empty() || texte.size() > 9 || texte.find_first_not_of("0123456789") != std::string::npos)
        return false;
    limite = std::stol(texte);
    return true;
}

// When the text is refused, choix is left as it was.
bool lit_choix_couleur(const std::string& texte, choix_couleur& choix)
{
    if (texte == "auto")
        choix = choix_couleur::automatique;
    else if (texte == "toujours")
        choix = choix_couleur::toujours;
    else if (texte == "jamais")
        choix = choix_couleur::jamais;
    else
        return false;
    return true;
}

bool couleurs_voulues(choix_couleur choix, int fd)
{
    if (choix != choix_couleur::automatique)
        return choix == choix_couleur::toujours;
    const char* sans = std::getenv("NO_COLOR");
    if (sans != nullptr && *sans != '\0')
        return false;
    const char* terminal = std::getenv("TERM");
    if (terminal != nullptr && std::strcmp(terminal, "dumb") == 0)
        return false;
    // The answer belongs to this descriptor alone: standard error may be a terminal while standard
    // output goes to a file.
    return isatty(fd) != 0;
}

std::optional<int> lit_avec_messages(ligne_de_commande& commande, int argc, char** argv, choix_couleur& choix,
                                     long& limite)
{
    // The test is on the presence of a status, not on its number, so the 0 that follows the help
    // ends the program as well.
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return fin;
    choix = choix_couleur::automatique;
    // valeur throws for an option that was not given, hence donnee first. When both options are
    // wrong, only the colour is reported.
    if (commande.donnee("couleur") && !lit_choix_couleur(commande.valeur("couleur"), choix))
        return commande.refuse("--couleur attend auto, toujours ou jamais");
    if (!lit_limite_erreurs(commande, limite))
        return commande.refuse("--limite-erreurs attend un nombre");
    return std::nullopt;
}
