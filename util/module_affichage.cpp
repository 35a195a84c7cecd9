/*
 * Looks up display functions by name in a shared library that is loaded on the first request.
 */
#include "util/module_affichage.h"

#include <dlfcn.h>
#include <string>

#include <unistd.h>

namespace {

// The module lies beside the program that runs.
std::string chemin_module()
{
    std::string chemin(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", chemin.data(), chemin.size());
    // readlink cuts a long path silently, so a full buffer counts as failure.
    if (n <= 0 || std::size_t(n) >= chemin.size())
        return "libquarn_affichage.so";
    chemin.resize(std::size_t(n));
    return chemin.substr(0, chemin.rfind('/') + 1) + "libquarn_affichage.so";
}

}  // namespace

void* fonction_affichage(const char* nom)
{
    // Tried once: a failed load is remembered too.
    static void* const module = dlopen(chemin_module().c_str(), RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? dlsym(module, nom) : nullptr;
}
