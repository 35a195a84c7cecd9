// quarn: the command line, the interactive phase in the main window, the
// assembly run over <base>.qn with its log, and the flow that chains the
// run, label resolution and the machine file (the library does each step).
//
// The library only states the problems; quarn's reporter keeps the first
// and stops the work there, and quarn then ends as it always did: the
// message on standard error and in a box, status 1 (2, with no box, when
// the scanner itself gives up). Standard output carries only this file's
// texts: help, version, final report.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <utility>
#include <string>

#include "affichage/formspp.h"
#include "affichage/module_affichage.h"
#include "modele/diagnostic.h"
#include "modele/lecture_par_blocs.h"
#include "modele/pile.h"
#include "parse_pile.hpp"
#include "plateforme/ecriture.h"
#include "plateforme/fichiers.h"
#include "version.h"

namespace {

// ------------------------------------------------------- the command line

void ecrit_aide()
{
    const char* const lignes[] = {
        "",
        "        QUARN: assembleur de machine a pile",
        nullptr,  // the author and the version
        "",
        "   syntax:",
        "",
        "         quarn <filename> ",
        "",
        "         OR quarn -v",
        "",
        "         OR quarn -h",
        "",
        "",
        "   options:",
        "",
        "      -h : this help",
        "",
        "      -v : version ",
        "",
    };
    for (const char* ligne : lignes) {
        if (ligne != nullptr)
            std::cout << ligne << std::endl;
        else
            std::cout << "        auteur L. Pradet , version " << version_quarn << std::endl;
    }
}

// ---------------------------------------------------- the interactive phase

// Shows the main window until the user assembles or quits. Returns the
// chosen base name (empty when nothing was chosen); "Quitter", or closing
// the window, ends the program with status 0.
std::string phase_interactive(int argc, char** argv)
{
    if (!affichage_disponible()) {
        std::cerr << "ERREUR : aucun affichage graphique disponible, la fenetre de quarn ne peut "
                     "pas s'ouvrir."
                  << std::endl
                  << "Pour assembler sans fenetre : quarn <fichier.qn>" << std::endl;
        std::exit(1);
    }

    // FLTK keeps only a pointer to a label: the text must outlive the window.
    static const std::string chaine_version = std::string("quarn version : ") + version_quarn;
    auto fenetre = reinterpret_cast<decltype(&quarn_affichage_fenetre)>(
        fonction_affichage("quarn_affichage_fenetre"));
    return fenetre(argc, argv, chaine_version.c_str());
}

// ------------------------------------------------------------ the reports

// quarn's reporter: the first problem stops the work; a warning of the
// program model goes to standard error and the work goes on.
class rapporteur_quarn : public premier_probleme_seul {
public:
    bool signale(const diagnostic& d) override
    {
        if (d.quoi == probleme::directive_inconnue)
            std::cerr << message_quarn(d);
        return premier_probleme_seul::signale(d);
    }

    // When a problem stopped the work, ends the program with its message.
    void termine_si_probleme() const
    {
        if (!trouve)
            return;
        if (premier.quoi == probleme::echec_lecture) {
            // The scanner's failures are not the student's: one line, no box.
            std::cerr << message_quarn(premier) << std::endl;
            std::exit(statut_quarn(premier));
        }
        erreur_fatale(message_quarn(premier));
    }
};

// Writes the final report on standard output and in a box.
void rapporte(const std::string& texte)
{
    signale(std::cout, texte);
}

// The log, replaced as a whole when it is a file of its own; when it cannot
// be written, quarn says so in one line and goes on.
class journal {
public:
    explicit journal(const std::string& nom) : nom_(nom), fichier_(nom, remplacement::journal), flux_(&fichier_) {}
    std::ostream& flux() { return flux_; }
    void ferme()
    {
        if (std::exchange(ferme_, true))
            return;
        if (!fichier_.termine())
            std::cerr << "AVERTISSEMENT : le journal " << nom_ << " n'a pas pu etre ecrit : "
                      << raison_ecriture(fichier_.erreur()) << std::endl;
    }

private:
    bool ferme_ = false;
    std::string nom_;
    fichier_sortie fichier_;
    std::ostream flux_;
};

}  // namespace

// ------------------------------------------------------------ the run

// Parses <fname>.qn, writing the trace to <fname>.log (created or emptied
// first, whatever happens next). Returns the assembled program, or null
// when the source cannot be read, after telling the user. An error in the
// source ends the program.
pile_tpen_fichier* parse(const std::string& fname)
{
    rapporteur_quarn rapport;
    const std::string nomf_log = fname + ".log";
    const std::string nomf_pile = fname + ".qn";

    source_texte f_pile;
    const bool lisible = f_pile.ouvre(nomf_pile);
    journal f_log(nomf_log);
    pile_tpen_fichier* resu = nullptr;
    if (lisible) {
        std::istream entree(&f_pile);
        std::unique_ptr<pileFlexLexer> ppile_lexer;
        if (f_pile.regulier()) {
            auto lexer = std::make_unique<pile_lexer_fichier>(&entree, &f_log.flux(), rapport);
            lexer->regroupe_lignes_vides = true;
            ppile_lexer = std::move(lexer);
        } else
            ppile_lexer = std::make_unique<pileFlexLexer>(&entree, &f_log.flux(), rapport);
        class_pile_parser pileparser;
        pileparser.plexer = ppile_lexer.get();
        pileparser.parse(f_log.flux());
        if (rapport.trouve)
            f_log.ferme();  // the trace up to the error, before the end
        rapport.termine_si_probleme();
        resu = pileparser.pmodule_parse;
    } else {
        signale(std::cerr, "FICHIER non trouve !");
    }
    f_log.ferme();
    return resu;
}

namespace {

// Assembles <nomf>.qn into nomf_bin. Every error in the source ends the
// program where it is found; what comes back here is a report.
void assemble(const std::string& nomf, const std::string& nomf_bin)
{
    // The log or the machine file may be the source itself, through a link:
    // nothing is written then, not even the log.
    for (const auto& [sortie, nom] : {std::pair{nomf + ".log", "le journal "}, std::pair{nomf_bin, "le fichier machine "}})
        if (meme_fichier(sortie, nomf + ".qn")) {
            signale(std::cerr, "ERREUR : " + std::string(nom) + sortie + " est le fichier source " + nomf
                                   + ".qn lui-meme : quarn n'ecrit rien");
            std::exit(2);
        }
    const std::unique_ptr<pile_tpen_fichier> pautom(parse(nomf));
    if (pautom == nullptr)
        return;
    rapporteur_quarn rapport;
    pautom->replace(rapport);
    rapport.termine_si_probleme();
    pautom->controle_taille(rapport);  // before the machine file is opened
    rapport.termine_si_probleme();

    fichier_sortie f_bin(nomf_bin);
    if (!f_bin.ouvert()) {
        rapporte("pas de generation ...");
        return;
    }
    std::ostream image(&f_bin);
    pautom->put_machine(image, std::cerr);
    rapporte(f_bin.termine() ? "generation de " + nomf_bin : "pas de generation ...");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string nomf;
    if (argc <= 1) {
        nomf = phase_interactive(argc, argv);
    } else {
        const std::string argument = argv[1];
        if (argument == "-h") {
            ecrit_aide();
            return 0;
        }
        if (argument == "-v") {
            std::cout << "QUARN : assembleur de machine a pile  " << version_quarn << std::endl;
            return 0;
        }
        nomf = argument;
    }
    nomf = nom_de_base(nomf);
    const std::string nomf_bin = nomf + ".bin";
    assemble(nomf, nomf_bin);
    return 0;
}
