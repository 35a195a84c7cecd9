#include "util/formspp.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include <FL/fl_ask.H>
#include <FL/x.H>

#include "util/Stringpp.h"

bool affichage_disponible()
{
    // FLTK ends the process when it cannot open the display. So try the
    // display with Xlib first, and only when it answers let FLTK open it
    // itself, with its own locale settings and X error handlers.
    static const bool disponible = [] {
        Display* essai = XOpenDisplay(nullptr);
        if (essai == nullptr)
            return false;
        XCloseDisplay(essai);
        fl_open_display();
        return true;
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
