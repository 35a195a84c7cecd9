// The display module: every piece of quarn that needs FLTK and X11 (the
// message box, the main window) is built into a library of its own,
// libquarn_affichage.so beside the program, which the program loads the
// first time it may show something. Those libraries weigh more in memory
// and start-up time than the whole assembler, and a run without a display
// (a terminal, a script, CI) never needs them.
//
// The entry points have C names, found by name in the loaded module.
#ifndef AFFICHAGE_MODULE_AFFICHAGE_H
#define AFFICHAGE_MODULE_AFFICHAGE_H

extern "C" {
// 1 when the X display could be opened; FLTK then uses that connection.
int quarn_affichage_ouvre();
// Shows texte, verbatim, in a modal message box; returns when it is closed.
void quarn_affichage_message(const char* texte);
// The main window until the user assembles or quits (quitting ends the
// program with status 0). Returns the name chosen, "" when none; the text
// stays valid until the next call. titre_version labels the window's
// version field and must outlive the window.
const char* quarn_affichage_fenetre(int argc, char** argv, const char* titre_version);
}

// The entry point of that name in the module, loaded at the first call;
// null when the module cannot be loaded.
void* fonction_affichage(const char* nom);

#endif
