// Opens the display the way quarn does, then makes one X request fail, as
// FLTK's own requests sometimes do. Like any FLTK program, it must go on;
// it then prints the character-type locale, which FLTK takes from the
// environment when it opens the display.
#include <clocale>
#include <cstdio>

#include <FL/x.H>

#include "affichage/formspp.h"

int main()
{
    if (!affichage_disponible())
        return 3;
    XMapWindow(fl_display, 1);  // there is no window 1
    XSync(fl_display, False);
    std::printf("%s\n", std::setlocale(LC_CTYPE, nullptr));
    return 0;
}
