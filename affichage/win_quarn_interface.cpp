// The main window and the interactive phase around it; built into the
// display module with the rest of the FLTK code (module_affichage.h).
#include "affichage/win_quarn_interface.h"

#include <cstdlib>
#include <string>

#include <FL/forms.H>

#include "affichage/module_affichage.h"

// The widgets live until the program ends: FLTK's window owns them.
win_quarn_interface::win_quarn_interface()
{
    {
        win_quarn_interface_window = new Fl_Double_Window(490, 150, "win_quarn");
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
        win_quarn_interface_window->end();
    }
}

const char* quarn_affichage_fenetre(int argc, char** argv, const char* titre_version)
{
    static std::string nomf;
    win_quarn_interface interface_quarn;
    interface_quarn.quarn_version->label(titre_version);

    fl_initialize(&argc, argv, nullptr, nullptr, 0);
    interface_quarn.win_quarn_interface_window->show(argc, argv);

    Fl_Widget* obj = nullptr;
    bool encore = true;
    while (encore) {
        // Wait for events instead of polling: an idle window costs nothing.
        Fl::wait();
        while (encore && (obj = Fl::readqueue()) != nullptr) {
            if (obj == interface_quarn.bouton_charger) {
                const char* fname = fl_show_file_selector("pile selection", "", "*.qn", "");
                if (fname != nullptr) {
                    nomf = fname;
                    interface_quarn.aff_fichier->value(fname);
                    const std::string::size_type place_point = nomf.find(".qn");
                    if (place_point == std::string::npos)
                        fl_show_message("ERREUR DANS LE CHARGEMENT DU FICHIER :", fname, "");
                    else
                        nomf.resize(place_point);  // the base name
                } else {
                    fl_show_message("", "FICHIER NON TROUVE!", "");
                }
            } else if (obj == interface_quarn.bouton_go) {
                if (nomf.empty())
                    fl_show_message("", "FICHIER NON SELECTIONNE!", "");
                encore = false;
            } else if (obj == interface_quarn.bouton_quitter
                       || obj == interface_quarn.win_quarn_interface_window) {
                // The window closed by the window system or by Escape is
                // left like "Quitter": nobody could use it any more.
                std::exit(0);
            }
        }
    }
    interface_quarn.win_quarn_interface_window->hide();
    Fl::check();
    return nomf.c_str();
}
