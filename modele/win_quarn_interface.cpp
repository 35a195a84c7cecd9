/*
 * Builds a small FLTK window with two text outputs and three buttons; the constructor only creates
 * and styles them, neither attaching a callback nor showing the window.
 */
#include "modele/win_quarn_interface.h"

// The widgets live until the program ends: FLTK's window owns them.
win_quarn_interface::win_quarn_interface()
{
    {
        win_quarn_interface_window = new Fl_Double_Window(490, 150, "win_quarn");
        // Lets code that holds only the window get back to this object through user_data().
        win_quarn_interface_window->user_data(static_cast<void*>(this));
        {
            bouton_charger = new Fl_Button(15, 40, 145, 35, "Chargement");
            bouton_charger->labelfont(FL_HELVETICA_BOLD);
            bouton_charger->align(Fl_Align(FL_ALIGN_WRAP));
        }
        {
            // "&&" is FLTK's way of writing one "&" in a label.
            bouton_go = new Fl_Button(40, 100, 170, 35, "Assemble && Quitter");
            bouton_go->labelfont(FL_HELVETICA_BOLD);
        }
        {
            aff_fichier = new Fl_Output(170, 40, 305, 35);
            aff_fichier->color(FL_LIGHT1);
        }
        {
            quarn_version = new Fl_Output(255, 10, 160, 25, "quarn version");
            quarn_version->box(FL_NO_BOX);
            quarn_version->color(FL_LIGHT1);
            quarn_version->labelfont(FL_HELVETICA_BOLD);
            quarn_version->textfont(FL_HELVETICA_BOLD);
        }
        {
            bouton_quitter = new Fl_Button(315, 100, 130, 35, "Quitter");
            bouton_quitter->labelfont(FL_HELVETICA_BOLD);
        }
        // Until end(), each widget created joins the window on its own, since the Fl_Double_Window
        // constructor made it the current group; a widget created after this would stay outside
        // it.
        win_quarn_interface_window->end();
    }
}
