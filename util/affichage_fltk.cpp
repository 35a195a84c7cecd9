// The display module's message box and its connection to the X display
// (see module_affichage.h).
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "util/module_affichage.h"

int quarn_affichage_ouvre()
{
    // FLTK ends the process when it cannot open the display, so open it
    // ourselves and hand the connection over.
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return 0;
    fl_open_display(d);
    return 1;
}

void quarn_affichage_message(const char* texte)
{
    fl_message("%s", texte);  // through "%s": a "%" in texte stays a "%"
}
