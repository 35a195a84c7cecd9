// quarn's program: the command line, the interactive phase in the main
// window and the flow that chains the assembly run, label resolution and
// the machine file (the library does each step).
//
// Each stage reports its own fatal errors through quarn's reporter, which
// ends the program, so the flow here only goes on while every stage has
// succeeded. Standard output carries only this file's texts: help,
// version, final report.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "modele/analyse.h"
#include "modele/fichier_machine.h"
#include "modele/pile.h"
#include "modele/source.h"
#include "util/formspp.h"
#include "util/module_affichage.h"

namespace {

const std::string version = "0.1.1";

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
            std::cout << "        auteur L. Pradet , version " << version << std::endl;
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
    static const std::string chaine_version = "quarn version : " + version;
    auto fenetre = reinterpret_cast<decltype(&quarn_affichage_fenetre)>(
        fonction_affichage("quarn_affichage_fenetre"));
    return fenetre(argc, argv, chaine_version.c_str());
}

// ------------------------------------------------------------ the flow

// Writes the final report on standard output and in a box.
void rapporte(const std::string& texte)
{
    signale(std::cout, texte);
}

// Assembles <nomf>.qn into nomf_bin. Every error in the source ends the
// program where it is found; what comes back here is a report.
void assemble(const std::string& nomf, const std::string& nomf_bin)
{
    const std::unique_ptr<pile_tpen_fichier> pautom = parse(nomf);
    if (pautom == nullptr)
        return;
    pautom->replace();
    pautom->controle_taille();  // before the machine file is opened

    fichier_machine f_bin(nomf_bin);
    if (!f_bin.ouvert()) {
        rapporte("pas de generation ...");
        return;
    }
    std::ostringstream image;
    pautom->put_machine(image);
    rapporte(f_bin.ecrit(image.str()) ? "generation de " + nomf_bin : "pas de generation ...");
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
            std::cout << "QUARN : assembleur de machine a pile  " << version << std::endl;
            return 0;
        }
        nomf = argument;
    }
    nomf = nom_de_base(nomf);
    const std::string nomf_bin = nomf + ".bin";
    assemble(nomf, nomf_bin);
    return 0;
}
