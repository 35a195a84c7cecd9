// The machine file as it is written: its bytes go to a new file beside
// it, which replaces the earlier one only once every byte has reached it,
// so a failed write (a full disk, a size limit) leaves the earlier machine
// file whole. A name that leads to something other than a regular file (a
// device, a pipe), or a folder where no file can be added, is written in
// place, as the file itself.
#ifndef PLATEFORME_FICHIER_MACHINE_H
#define PLATEFORME_FICHIER_MACHINE_H

#include <string>

#include <sys/types.h>

class fichier_machine {
public:
    explicit fichier_machine(const std::string& nom);
    ~fichier_machine();

    fichier_machine(const fichier_machine&) = delete;
    fichier_machine& operator=(const fichier_machine&) = delete;

    bool ouvert() const { return fd_ >= 0; }

    // Writes all the bytes and puts the file in its place; false when any
    // byte failed to reach it, the earlier file then being left as it was.
    bool ecrit(const std::string& octets);

private:
    static mode_t mode_par_defaut();
    bool ecrit_tout(const std::string& octets);

    std::string cible_;       // the file the machine file's name leads to
    std::string provisoire_;  // the new file beside it, until it takes its place
    mode_t mode_ = 0;         // the permissions the machine file keeps or gets
    int fd_ = -1;
};

#endif
