// FLTK's own texts in French: the buttons of its dialogs and the file
// chooser's labels. The display module sets them before anything is
// shown; the window tests' reference drawing sets the same.
#ifndef AFFICHAGE_TEXTES_FRANCAIS_H
#define AFFICHAGE_TEXTES_FRANCAIS_H

#include <FL/Fl_File_Chooser.H>
#include <FL/fl_ask.H>

inline void dialogues_en_francais()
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

#endif
