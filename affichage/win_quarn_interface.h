// The main window: a button to choose the source file, a field that shows
// it, the version, and the two buttons that end the interactive phase.
// Built the way fluid writes a window class; it holds no logic: the
// interactive phase beside it (quarn_affichage_fenetre) reads FLTK's queue
// of pressed widgets.
#ifndef AFFICHAGE_WIN_QUARN_INTERFACE_H
#define AFFICHAGE_WIN_QUARN_INTERFACE_H

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Output.H>

class win_quarn_interface {
public:
    win_quarn_interface();

    Fl_Double_Window* win_quarn_interface_window;
    Fl_Button* bouton_charger;
    Fl_Button* bouton_go;
    Fl_Output* aff_fichier;
    Fl_Output* quarn_version;
    Fl_Button* bouton_quitter;
};

#endif
