#include "util/formspp.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "util/Stringpp.h"

namespace {

// The handlers FLTK installs when it opens the display itself: a failed
// request is only a warning, a lost connection ends the program.
int erreur_de_requete(Display* d, XErrorEvent* e)
{
    char requete[128], nom[128], texte[128];
    std::snprintf(requete, sizeof requete, "XRequest.%d", e->request_code);
    XGetErrorDatabaseText(d, "", requete, requete, nom, sizeof nom);
    XGetErrorText(d, e->error_code, texte, sizeof texte);
    Fl::warning("%s: %s 0x%lx", nom, texte, e->resourceid);
    return 0;
}

int connexion_perdue(Display*)
{
    Fl::fatal("X I/O error");
    return 0;
}

}  // namespace

bool affichage_disponible()
{
    // FLTK ends the process when it cannot open the display, so open it
    // ourselves and hand the connection over, after what FLTK would do
    // first: without its error handler, Xlib's own would end quarn on the
    // first harmless failed request.
    static const bool disponible = [] {
        std::setlocale(LC_CTYPE, "");
        XSetLocaleModifiers("");
        XSetIOErrorHandler(connexion_perdue);
        XSetErrorHandler(erreur_de_requete);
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
