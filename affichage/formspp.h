// Showing texts to the user: the modal message box, and the two ways the
// assembler reports a text (on a stream and in a box, then maybe the end of
// the program).
//
// Every box needs an X display. Without one (DISPLAY unset or unreachable)
// the boxes are skipped: the texts still reach their streams and the exit
// statuses stay the same, so quarn works in a terminal, over ssh and in CI.
#ifndef AFFICHAGE_FORMSPP_H
#define AFFICHAGE_FORMSPP_H

#include <ostream>
#include <string>

// True when an X display could be opened; FLTK then uses that connection.
// The display is looked for once per process.
bool affichage_disponible();

// Shows texte, verbatim, in a modal message box and returns when the user
// has closed it; returns at once when there is no display.
void fl_show_Smessages(const std::string& texte);

// Writes texte and a flushing end of line to os, then shows it in a box.
void signale(std::ostream& os, const std::string& texte);

// A fatal error in the user's input: the message on standard error and in a
// box, then the end of the program with status 1.
[[noreturn]] void erreur_fatale(const std::string& message);

#endif
