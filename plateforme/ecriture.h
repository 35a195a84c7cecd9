// Writing the programs' output files without ever losing one.
//
// A file is written under a temporary name beside it, then put in its
// place (renamed over it, or the two trade names) once every byte has
// reached it: a write that fails (a full disk, a size limit) leaves the
// earlier file whole, and no temporary file stays behind. The file keeps
// its mode, or gets the one a new file gets. A name that leads to a
// regular file through a symbolic link has that file replaced, and the
// link stays. A name that leads to something other than a regular file (a
// device, a pipe) is written in place.
//
// quarn's log goes its own way (remplacement::journal): a regular file with
// a single name is removed and a new one, with its mode, written in its
// place (a file written anew costs the file system less than one emptied
// and written again, or one renamed over another); through a symbolic
// link or a hard link it is emptied and written in place, as it always
// was, so that every name still shows it. A log that could not be written
// whole is left empty, never cut off.
#ifndef PLATEFORME_ECRITURE_H
#define PLATEFORME_ECRITURE_H

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

enum class remplacement { fichier, journal };

// A file being written, as a stream buffer: an std::ostream writes into it.
class fichier_sortie : public std::streambuf {
public:
    explicit fichier_sortie(const std::string& nom, remplacement r = remplacement::fichier);
    ~fichier_sortie() override;

    fichier_sortie(const fichier_sortie&) = delete;
    fichier_sortie& operator=(const fichier_sortie&) = delete;

    // False when the file could not be created (erreur() tells why).
    bool ouvert() const { return fd_ >= 0; }
    // Writes all that is left, puts the file in its place and closes it;
    // false when any byte failed to reach it, the earlier file then being
    // left as it was (written in place, it is left empty).
    bool termine();
    // The errno of the first failure, 0 when none.
    int erreur() const { return erreur_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool vide();
    bool ecrit_tout(const char* octets, std::size_t n);

    std::string cible_;       // the file the name leads to
    std::string provisoire_;  // the new file beside it, until it takes its place
    unsigned mode_ = 0;       // the permissions the file keeps or gets
    int fd_ = -1;
    int erreur_ = 0;
    static constexpr std::size_t taille_tampon = std::size_t(1) << 16;
    std::unique_ptr<char[]> tampon_;
};

// Why a write failed, in French ("disque plein", "permission refusee"...).
std::string raison_ecriture(int erreur);

// True when the two names lead to one file (the same device and inode,
// through any link); false when either does not exist.
bool meme_fichier(const std::string& a, const std::string& b);

// Gives every standard descriptor that is closed a stand-in that refuses
// every write: a file opened later never takes the place of standard
// output, and a write there fails as it should. First thing in main.
void protege_descripteurs();

// Writes texte to standard output and flushes it; on a failure writes
// "PROGRAMME : impossible d'ecrire la sortie standard : RAISON" on standard
// error and returns false.
bool ecrit_sortie_standard(const char* programme, std::string_view texte);

// Flushes standard output; on a failure of any write to it (a full disk, a
// closed output) says so as above and returns false.
bool termine_sortie_standard(const char* programme);

// Writes the file sortie through fichier_sortie, what ecrit puts on the
// stream; on a failure says "PROGRAMME : impossible d'ecrire SORTIE :
// RAISON" on standard error and returns false.
bool ecrit_fichier(const char* programme, const std::string& sortie, const std::function<void(std::ostream&)>& ecrit);

// A companion program's main: its descriptors protected, then its work;
// a lack of memory ends it with "PROGRAMME : memoire insuffisante" and
// status 2.
int lance(const char* programme, int (*travail)(int, char**), int argc, char** argv);

#endif
