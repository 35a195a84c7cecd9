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

namespace {

void dialogues_en_francais()
{
    // fl_message's and fl_alert's button; fl_input's and fl_choice's.
    fl_close = "Fermer";
    fl_ok = "OK";
    fl_cancel = "Annuler";
    fl_yes = "Oui";
    fl_no = "Non";

    // The file chooser. Its widgets stand where FLTK put them for the
    // English labels, and a label drawn left of its widget is cut at the
    // window's edge: "Filtre :" and "Fichier :" fit where "Afficher :" and
    // "Nom du fichier :" lose their first letter. The filter list reads
    // the pattern of an entry between its parentheses, so all_files_label
    // keeps "(*)"; the favorites menu takes "/" as a submenu, so no label
    // holds one.
    Fl_File_Chooser::add_favorites_label = "Ajouter aux favoris";
    Fl_File_Chooser::all_files_label = "Tous les fichiers (*)";
    Fl_File_Chooser::custom_filter_label = "Filtre personnalisé";
    Fl_File_Chooser::existing_file_label = "Choisissez un fichier existant !";
    Fl_File_Chooser::favorites_label = "Favoris";
    Fl_File_Chooser::filename_label = "Fichier :";
    Fl_File_Chooser::filesystems_label = "Systèmes de fichiers";
    Fl_File_Chooser::manage_favorites_label = "Gérer les favoris";
    Fl_File_Chooser::new_directory_label = "Nom du nouveau dossier ?";
    Fl_File_Chooser::new_directory_tooltip = "Créer un nouveau dossier.";
    Fl_File_Chooser::preview_label = "Aperçu";
    Fl_File_Chooser::save_label = "Valider";
    Fl_File_Chooser::show_label = "Filtre :";
    Fl_File_Chooser::hidden_label = "Afficher les fichiers cachés";
}

}  // namespace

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
