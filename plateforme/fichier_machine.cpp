/*
 * Writes a file under a temporary name beside its target, then renames it over the target once all
 * its bytes are written. The constructor opens, ecrit() writes and closes, so it serves once per
 * object, and the destructor removes what was not put in place. An empty provisoire_ means writing
 * directly into the named file.
 */
#include "plateforme/fichier_machine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

fichier_machine::fichier_machine(const std::string& nom)
{
    namespace fs = std::filesystem;
    std::error_code erreur;
    // Through a link, the file it leads to is replaced and the link stays.
    cible_ = fs::weakly_canonical(nom, erreur).string();
    if (erreur)
        cible_ = nom;
    const fs::file_status etat = fs::status(cible_, erreur);
    if (!fs::exists(etat) || fs::is_regular_file(etat)) {
        provisoire_ = cible_ + ".XXXXXX";
        fd_ = mkstemp(provisoire_.data());
        mode_ = fs::exists(etat) ? static_cast<mode_t>(etat.permissions()) : mode_par_defaut();
    }
    // Reached for a target that is not a regular file, or when mkstemp failed.
    if (fd_ < 0) {
        provisoire_.clear();
        fd_ = open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
}

fichier_machine::~fichier_machine()
{
    if (fd_ >= 0)
        close(fd_);
    if (!provisoire_.empty())
        unlink(provisoire_.c_str());
}

bool fichier_machine::ecrit(const std::string& octets)
{
    const bool en_place = provisoire_.empty();
    bool reussi = ecrit_tout(octets);
    if (en_place && !reussi)
        (void)ftruncate(fd_, 0);  // no part of a machine file may pass for it
    // mkstemp creates the file for its owner alone, so the intended mode must be set before the
    // rename.
    if (!en_place)
        reussi = fchmod(fd_, mode_) == 0 && reussi;
    // The exchange leaves -1 behind, which keeps the destructor from closing the descriptor again.
    reussi = close(std::exchange(fd_, -1)) == 0 && reussi;
    if (en_place)
        return reussi;
    reussi = reussi && std::rename(provisoire_.c_str(), cible_.c_str()) == 0;
    if (reussi)
        provisoire_.clear();  // in its place: nothing left to remove
    return reussi;
}

mode_t fichier_machine::mode_par_defaut()
{
    // The umask can only be read by setting it, hence the second call; 022 gives 0644.
    const mode_t masque = umask(0);
    umask(masque);
    return 0666 & ~masque;
}

bool fichier_machine::ecrit_tout(const std::string& octets)
{
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
        const ssize_t n = write(fd_, octets.data() + ecrits, octets.size() - ecrits);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        ecrits += std::size_t(n);
    }
    return true;
}
