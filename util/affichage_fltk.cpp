// The display module's message box and its connection to the X display
// (see module_affichage.h).
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "util/module_affichage.h"

int quarn_affichage_ouvre()
{
    // FLTK ends the process when it cannot open the display. So try the
    // display with Xlib first, and only when it answers let FLTK open it
    // itself, with its own locale settings and X error handlers.
    Display* essai = XOpenDisplay(nullptr);
    if (essai == nullptr)
        return 0;
    XCloseDisplay(essai);
    fl_open_display();
    return 1;
}

void quarn_affichage_message(const char* texte)
{
    fl_message("%s", texte);  // through "%s": a "%" in texte stays a "%"
}
