// quarn-formate: lays sources out in the one layout (modele/formatage.h),
// which changes nothing quarn reads. Prints the laid-out text (one file,
// or each under a header line), rewrites the files in place (-i), lists
// those that are not laid out (--verifier), or reads standard input and
// writes standard output (no file, for editors).
//
// A source with errors is refused: quarn-verifie's messages on standard
// error, nothing written.
//
// Status: 0 all went well; 1 a source refused, or with --verifier a file
// not laid out; 2 a file that cannot be read or written, or a wrong
// command line.
#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include <unistd.h>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "modele/formatage.h"
#include "plateforme/ecriture.h"
#include "plateforme/fichiers.h"
#include "plateforme/ligne_de_commande.h"

namespace {

const char* const programme = "quarn-formate";

const char* const aide =
    "usage : quarn-formate [OPTION]... [FICHIER]...\n"
    "Met des sources de quarn en page, toutes de la meme facon, sans rien changer a\n"
    "ce que quarn en lit. \"prog\" et \"prog.qn\" designent le meme source. Sans\n"
    "fichier, lit l'entree standard et ecrit la sortie standard.\n"
    "\n"
    "  -i, --en-place   reecrire chaque fichier a sa place\n"
    "  --verifier       ne rien ecrire ; donner les fichiers qui ne sont pas en page\n"
    "  --minuscules     les mots-cles en minuscules plutot qu'en capitales\n"
    "  -h, --aide       cette aide\n"
    "  -v, --version    la version\n"
    "\n"
    "Un source qui a des erreurs n'est pas mis en page : les messages de\n"
    "quarn-verifie vont sur la sortie d'erreur. Un source a au plus 16 Mio.\n"
    "Statut : 0 tout va bien, 1 un source refuse (ou, avec --verifier, un fichier\n"
    "qui n'est pas en page), 2 un fichier illisible ou impossible a ecrire.\n";

// Analyses texte, read from chemin; on errors writes the messages and
// gives nothing: the source is not laid out.
std::optional<source_analysee> analyse_sans_erreur(const std::string& chemin, std::string_view texte)
{
    // The layout needs the statements alone, and whether there is an error:
    // the warnings and the bytes are left out, until a source with errors
    // is analysed again in full for its messages.
    options_analyse options;
    options.limite_erreurs = limite_erreurs_habituelle;
    options.avertissements = false;
    options.codes = false;
    if (source_analysee a = analyse(texte, options); a.erreurs == 0)
        return a;
    options.avertissements = true;
    const source_analysee a = analyse(texte, options);
    std::cout.flush();
    const bool couleur = couleurs_voulues(choix_couleur::automatique, STDERR_FILENO);
    ecrit_verification(std::cerr, chemin, texte, a, options.limite_erreurs, couleur);
    return std::nullopt;
}

// A stream buffer that only tells whether what is written to it is the
// text given, so that a source is compared with its layout block by
// block, never held laid out as a whole.
class comparaison : public std::streambuf {
public:
    explicit comparaison(std::string_view texte) : texte_(texte) {}
    bool egal() const { return egal_ && lus_ == texte_.size(); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const std::size_t taille = std::size_t(n);
        egal_ = egal_ && taille <= texte_.size() - lus_ && texte_.compare(lus_, taille, s, taille) == 0;
        if (egal_)
            lus_ += taille;
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char octet = traits_type::to_char_type(c);
            xsputn(&octet, 1);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string_view texte_;
    std::size_t lus_ = 0;
    bool egal_ = true;
};

bool deja_en_page(std::string_view texte, const source_analysee& a, const options_formatage& options)
{
    comparaison c(texte);
    std::ostream os(&c);
    formate(os, texte, a, options);
    return c.egal();
}

int formate_sources(int argc, char** argv)
{
    ligne_de_commande commande(programme, aide,
                               {{"en-place", 'i', nullptr}, {"verifier", 0, nullptr}, {"minuscules", 0, nullptr}});
    if (const std::optional<int> fin = commande.lit(argc, argv))
        return *fin;
    options_formatage options;
    options.minuscules = commande.donnee("minuscules");
    const bool en_place = commande.donnee("en-place");
    const bool verifier = commande.donnee("verifier");
    if (en_place && verifier)
        return commande.refuse("-i et --verifier s'excluent");
    if (commande.operandes().empty()) {
        if (en_place)
            return commande.refuse("-i demande des fichiers");
        source_lue source;
        const lecture lue = source.lit("/dev/stdin", taille_source_max);
        if (lue != lecture::reussie) {
            std::cerr << programme << " : impossible de lire l'entree standard : " << raison_source(lue) << std::endl;
            return 2;
        }
        const std::optional<source_analysee> a = analyse_sans_erreur("<entree standard>", source.texte());
        if (!a)
            return 1;
        if (verifier)
            return deja_en_page(source.texte(), *a, options) ? 0 : 1;
        formate(std::cout, source.texte(), *a, options);
        return termine_sortie_standard(programme) ? 0 : 2;
    }

    int statut = 0;
    const bool plusieurs = commande.operandes().size() > 1;
    bool premier = true;
    source_lue source;
    for (const std::string& fichier : commande.operandes()) {
        const std::string chemin = nom_de_base(fichier) + ".qn";
        if (!lit_source(programme, source, chemin)) {
            statut = 2;
            continue;
        }
        const std::string_view texte = source.texte();
        const std::optional<source_analysee> a = analyse_sans_erreur(chemin, texte);
        if (!a) {
            statut = std::max(statut, 1);
            continue;
        }
        if (verifier) {
            if (!deja_en_page(texte, *a, options)) {
                std::cout << chemin << '\n';
                statut = std::max(statut, 1);
            }
        } else if (en_place) {
            // A file already laid out is left as it is, its date included.
            if (!deja_en_page(texte, *a, options)
                && !ecrit_fichier(programme, chemin, [&](std::ostream& os) { formate(os, texte, *a, options); }))
                statut = 2;
        } else {
            if (plusieurs)
                std::cout << (premier ? "" : "\n") << "==> " << chemin << " <==\n";
            formate(std::cout, texte, *a, options);
        }
        premier = false;
    }
    if (!termine_sortie_standard(programme))
        return 2;
    return statut;
}

}  // namespace

int main(int argc, char** argv)
{
    return lance(programme, formate_sources, argc, argv);
}
