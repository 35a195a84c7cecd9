#include "util/formspp.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include <FL/fl_ask.H>
#include <FL/x.H>

#include "util/Stringpp.h"

bool affichage_disponible()
{
    // FLTK ends the process when it cannot open the display, so open it
    // ourselves and hand the connection over.
    static const bool disponible = [] {
        Display* d = XOpenDisplay(nullptr);
        if (d != nullptr)
            fl_open_display(d);
        return d != nullptr;
    }();
    return disponible;
}

void fl_show_Smessages(const std::string& texte)
{
    if (!affichage_disponible())
        return;
    std::unique_ptr<char[]> chaine(Stoa(texte));
    fl_message("%s", chaine.get());  // through "%s": a "%" in texte stays a "%"
}

void signale(std::ostream& os, const std::string& texte)
{
    os << texte << std::endl;
    fl_show_Smessages(texte);
}

void erreur_fatale(const std::string& message)
{
    signale(std::cerr, message);
    std::exit(1);
}
