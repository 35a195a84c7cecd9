// What the window tests compare quarn's screen with, drawn by FLTK itself
// on the same X server:
//   reference_ecran TEXT            FLTK's message box showing TEXT verbatim
//   reference_ecran --champ TEXT    an output field of the size, colour and
//                                   text of the main window's file field
// The field's window is placed low on the screen, away from quarn's windows.
#include <cstring>

#include <FL/Fl.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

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
    fl_message("%s", argc > 1 ? argv[1] : "");
    return 0;
}
