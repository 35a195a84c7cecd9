// What the window tests compare quarn's screen with, drawn by FLTK itself
// on the same X server:
//   reference_ecran TEXT            FLTK's message box showing TEXT verbatim,
//                                   its button reading "Fermer"
//   reference_ecran --fltk TEXT     the same box with FLTK's own English
//                                   button, which a comparison must tell apart
//   reference_ecran --champ TEXT    an output field of the size, colour and
//                                   text of the main window's file field
//   reference_ecran --selecteur     FLTK's file chooser as quarn's
//                                   "Chargement" opens it, in French
// The field's window is placed low on the screen, away from quarn's windows.
//
// The French texts are written here on their own, not taken from quarn:
// they are what a user must read.
#include <cstring>

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "affichage/textes_francais.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--champ") == 0) {
        Fl_Window fenetre(1200, 1000, 305, 35, "champ");
        Fl_Output champ(0, 0, 305, 35);
        champ.color(FL_LIGHT1);
        champ.value(argv[2]);
        fenetre.end();
        fenetre.show();
        return Fl::run();
    }
    if (argc == 2 && std::strcmp(argv[1], "--selecteur") == 0) {
        dialogues_en_francais();
        // What fl_show_file_selector("pile selection", "", "*.qn", "")
        // asks of FLTK the first time: the working folder.
        fl_file_chooser("pile selection", "*.qn", "");
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--fltk") == 0) {
        fl_message("%s", argv[2]);
        return 0;
    }
    dialogues_en_francais();
    fl_message("%s", argc > 1 ? argv[1] : "");
    return 0;
}
