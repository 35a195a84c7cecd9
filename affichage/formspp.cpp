/*
 * Reports texts to the user through the display module, whose functions are found by name at run
 * time. erreur_fatale goes through signale, which writes to the stream before fl_show_Smessages
 * tries a box, so the text is out even when no box can be shown.
 */
#include "affichage/formspp.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "util/Stringpp.h"
#include "affichage/module_affichage.h"

bool affichage_disponible()
{
    // The static keeps a failure too: a display that appears later is not tried again.
    static const bool disponible = [] {
        // Without DISPLAY no display can be opened: the display module is
        // not even loaded.
        const char* nom = std::getenv("DISPLAY");
        if (nom == nullptr || *nom == '\0')
            return false;
        // decltype takes only the type from the header, so nothing here links against the module.
        auto ouvre = reinterpret_cast<decltype(&quarn_affichage_ouvre)>(
            fonction_affichage("quarn_affichage_ouvre"));
        return ouvre != nullptr && ouvre() != 0;
    }();
    return disponible;
}

void fl_show_Smessages(const std::string& texte)
{
    if (!affichage_disponible())
        return;
    auto message = reinterpret_cast<decltype(&quarn_affichage_message)>(
        fonction_affichage("quarn_affichage_message"));
    std::unique_ptr<char[]> chaine(Stoa(texte));
    if (message != nullptr)
        message(chaine.get());
}

void signale(std::ostream& os, const std::string& texte)
{
    os << texte << std::endl;
    fl_show_Smessages(texte);
}

void erreur_fatale(const std::string& message)
{
    signale(std::cerr, message);
    std::exit(1);
}
