// The command line of the companion programs, read by getopt_long: long
// options with "=" or a space, "--" ending the options, -h/--aide/--help
// and -v/--version for all, and every refusal in French ("option inconnue
// ..."), followed by "Essayez \"PROGRAMME -h\"." and status 2.
#ifndef PLATEFORME_LIGNE_DE_COMMANDE_H
#define PLATEFORME_LIGNE_DE_COMMANDE_H

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

// An option of a program: its long name, its letter (0 when none), and,
// when it takes a value, what the value is said to be in a refusal ("un
// nom de fichier").
struct option_programme {
    const char* longue;
    char courte;
    const char* valeur;  // null for an option without value
};

class ligne_de_commande {
public:
    // aide is the whole help text.
    ligne_de_commande(const char* programme, const char* aide, std::initializer_list<option_programme> options);

    // Reads the arguments. Returns the status to end with at once (after
    // the help or the version, 0, or a refusal, 2), or nothing to go on.
    std::optional<int> lit(int argc, char** argv);

    // Whether the option of that long name was given, and its last value.
    bool donnee(const std::string& longue) const { return valeurs_.count(longue) != 0; }
    const std::string& valeur(const std::string& longue) const { return valeurs_.at(longue); }
    // The operands, in order.
    const std::vector<std::string>& operandes() const { return operandes_; }

    // Writes a refusal of the command line; returns its status, 2.
    int refuse(const std::string& texte) const;

    const char* programme() const { return programme_; }

private:
    // The option that getopt_long answers with cle.
    const option_programme& de_cle(int cle) const;

    const char* programme_;
    const char* aide_;
    std::vector<option_programme> options_;
    std::map<std::string, std::string> valeurs_;
    std::vector<std::string> operandes_;
};

// The value of --limite-erreurs, 100 when not given; false when it is not
// a number.
bool lit_limite_erreurs(const ligne_de_commande& commande, long& limite);

enum class choix_couleur { automatique, toujours, jamais };

// Reads "auto", "toujours" or "jamais"; false for anything else.
bool lit_choix_couleur(const std::string& texte, choix_couleur& choix);

// Reads the arguments of a program that writes messages, then its
// --couleur and --limite-erreurs into choix and limite; the status to end
// with at once (help, version, a refusal), or nothing to go on.
std::optional<int> lit_avec_messages(ligne_de_commande& commande, int argc, char** argv, choix_couleur& choix,
                                     long& limite);

// Whether to colour what goes to the descriptor fd: "toujours" and
// "jamais" decide; "auto" colours a terminal, unless NO_COLOR is set (and
// not empty) or TERM is "dumb".
bool couleurs_voulues(choix_couleur choix, int fd);

#endif
