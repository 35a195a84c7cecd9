#include "affichage/module_affichage.h"

#include <dlfcn.h>
#include <string>

#include <unistd.h>

namespace {

const char* const nom_module = "libquarn_affichage.so";

// The folder of the program that runs, with its final "/".
std::string dossier_programme()
{
    std::string chemin(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", chemin.data(), chemin.size());
    if (n <= 0 || std::size_t(n) >= chemin.size())
        return "";
    chemin.resize(std::size_t(n));
    return chemin.substr(0, chemin.rfind('/') + 1);
}

// The module lies beside the program in the build tree, and in the library
// folder of an installed tree, found from the program so that a tree
// unpacked anywhere works. Only these two places: a library loaded from
// anywhere else could run someone else's code.
void* charge_module()
{
    const std::string dossier = dossier_programme();
    if (dossier.empty())
        return nullptr;
    const std::string chemins[] = {
        dossier + nom_module,
        dossier + QUARN_MODULE_DEPUIS_PROGRAMME + "/" + nom_module,
    };
    for (const std::string& chemin : chemins)
        if (void* module = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    return nullptr;
}

}  // namespace

void* fonction_affichage(const char* nom)
{
    static void* const module = charge_module();
    return module != nullptr ? dlsym(module, nom) : nullptr;
}
