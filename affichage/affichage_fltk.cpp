// The display module's message box and its connection to the X display
// (see module_affichage.h).
//
// FLTK's dialogs carry English texts of their own: the button of a message
// box, the labels of the file chooser (with its favorites window and the
// small question boxes it opens). They are FLTK's global pointers, read
// when a dialog is built or shown, so they are set once, when the display
// is opened, before any box or window exists.
#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "affichage/module_affichage.h"
#include "affichage/textes_francais.h"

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
    dialogues_en_francais();
    return 1;
}

void quarn_affichage_message(const char* texte)
{
    fl_message("%s", texte);  // through "%s": a "%" in texte stays a "%"
}
