#include "plateforme/ecriture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned mode_par_defaut()
{
    const mode_t masque = umask(0);
    umask(masque);
    return 0666 & ~masque;
}

}  // namespace

fichier_sortie::fichier_sortie(const std::string& nom, remplacement r)
{
    namespace fs = std::filesystem;
    std::error_code erreur;
    const fs::file_status lien = fs::symlink_status(nom, erreur);
    // Through a link, the file it leads to is replaced and the link stays.
    cible_ = fs::weakly_canonical(nom, erreur).string();
    if (erreur)
        cible_ = nom;
    struct stat etat {};
    const bool existe = stat(cible_.c_str(), &etat) == 0;
    if (r == remplacement::journal) {
        // A file of its own gives way to a new one, under the same name;
        // anything else is emptied and written in place.
        if (existe && S_ISREG(etat.st_mode) && !fs::is_symlink(lien) && etat.st_nlink == 1
            && unlink(nom.c_str()) == 0) {
            fd_ = open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL, etat.st_mode & 07777);
            if (fd_ >= 0)
                (void)fchmod(fd_, etat.st_mode & 07777);  // as it was, whatever the umask
        }
    } else if (!existe || S_ISREG(etat.st_mode)) {
        provisoire_ = cible_ + ".XXXXXX";
        fd_ = mkstemp(provisoire_.data());
        mode_ = existe ? unsigned(etat.st_mode & 07777) : mode_par_defaut();
        if (fd_ < 0)
            provisoire_.clear();
    }
    if (fd_ < 0) {
        // Something that is not a regular file, or a folder where no file
        // can be added but whose file may still be written: in place.
        fd_ = open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        erreur_ = fd_ < 0 ? errno : 0;
    }
    tampon_.reset(new char[taille_tampon]);
    setp(tampon_.get(), tampon_.get() + taille_tampon);
}

fichier_sortie::~fichier_sortie()
{
    if (fd_ >= 0)
        close(fd_);
    if (!provisoire_.empty())
        unlink(provisoire_.c_str());
}

bool fichier_sortie::ecrit_tout(const char* octets, std::size_t n)
{
    if (fd_ < 0 || erreur_ != 0)
        return false;
    for (std::size_t ecrits = 0; ecrits < n;) {
        const ssize_t fait = write(fd_, octets + ecrits, n - ecrits);
        if (fait < 0 && errno == EINTR)
            continue;
        if (fait <= 0) {
            erreur_ = fait < 0 ? errno : EIO;
            return false;
        }
        ecrits += std::size_t(fait);
    }
    return true;
}

bool fichier_sortie::vide()
{
    const bool reussi = ecrit_tout(pbase(), std::size_t(pptr() - pbase()));
    setp(tampon_.get(), tampon_.get() + taille_tampon);
    return reussi;
}

fichier_sortie::int_type fichier_sortie::overflow(int_type c)
{
    if (!vide())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize fichier_sortie::xsputn(const char* s, std::streamsize n)
{
    // A large write goes straight to the file, after what is waiting: a
    // log comes in blocks as large as this buffer.
    if (n >= std::streamsize(taille_tampon / 4)) {
        if (!vide() || !ecrit_tout(s, std::size_t(n)))
            return 0;
        return n;
    }
    if (n > epptr() - pptr() && !vide())
        return 0;
    std::memcpy(pptr(), s, std::size_t(n));
    pbump(int(n));
    return n;
}

int fichier_sortie::sync()
{
    return vide() ? 0 : -1;
}

bool fichier_sortie::termine()
{
    if (fd_ < 0)
        return false;
    bool reussi = vide();
    const bool en_place = provisoire_.empty();
    if (en_place && !reussi)
        (void)ftruncate(fd_, 0);  // no part of a file may pass for it
    if (!en_place && reussi && fchmod(fd_, mode_) != 0 && erreur_ == 0)
        erreur_ = errno;
    if (close(std::exchange(fd_, -1)) != 0 && erreur_ == 0)
        erreur_ = errno;  // (some file systems tell of a full disk only here)
    reussi = erreur_ == 0;
    if (en_place)
        return reussi;
    if (!reussi)
        return false;
#ifdef RENAME_EXCHANGE
    // The new file and the old one trade names, then the old one goes. A
    // rename over the old file would do the same, but ext4 then writes the
    // new one out before it returns (several milliseconds for a large
    // listing); an exchange is as atomic and leaves that to the system.
    if (renameat2(AT_FDCWD, provisoire_.c_str(), AT_FDCWD, cible_.c_str(), RENAME_EXCHANGE) == 0) {
        (void)unlink(provisoire_.c_str());
        provisoire_.clear();
        return true;
    }
#endif
    if (std::rename(provisoire_.c_str(), cible_.c_str()) == 0)
        provisoire_.clear();  // in its place: nothing left to remove
    else
        erreur_ = errno;
    return erreur_ == 0;
}

std::string raison_ecriture(int erreur)
{
    switch (erreur) {
    case ENOSPC:
    case EDQUOT:
        return "disque plein";
    case EFBIG:
        return "fichier trop grand pour le systeme de fichiers";
    case EACCES:
    case EPERM:
        return "permission refusee";
    case EISDIR:
        return "c'est un dossier";
    case ENOENT:
        return "dossier introuvable";
    case ENOTDIR:
        return "un element du chemin n'est pas un dossier";
    case EROFS:
        return "systeme de fichiers en lecture seule";
    case ENAMETOOLONG:
        return "nom trop long";
    case EPIPE:
        return "la sortie est fermee";
    case EBADF:
        return "la sortie est fermee ou en lecture seule";
    case EIO:
        return "erreur d'entree-sortie";
    default:
        break;
    }
    return "erreur d'ecriture (code " + std::to_string(erreur) + ")";
}

bool meme_fichier(const std::string& a, const std::string& b)
{
    struct stat x {}, y {};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

namespace {

bool sortie_standard_en_echec(const char* programme, int erreur)
{
    std::cerr << programme << " : impossible d'ecrire la sortie standard : " << raison_ecriture(erreur) << std::endl;
    return false;
}

}  // namespace

bool ecrit_sortie_standard(const char* programme, std::string_view texte)
{
    std::cout.write(texte.data(), std::streamsize(texte.size()));
    return termine_sortie_standard(programme);
}

bool termine_sortie_standard(const char* programme)
{
    // The stream keeps no errno: the write that failed left it.
    errno = 0;
    std::cout.flush();
    if (!std::cout)
        return sortie_standard_en_echec(programme, errno != 0 ? errno : EIO);
    return true;
}

void protege_descripteurs()
{
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // Opened for reading only: the lowest free descriptor, this one.
            const int bouche = open("/dev/null", O_RDONLY);
            if (bouche >= 0 && bouche != fd)
                close(bouche);
        }
}

bool ecrit_fichier(const char* programme, const std::string& sortie, const std::function<void(std::ostream&)>& ecrit)
{
    fichier_sortie fichier(sortie);
    if (fichier.ouvert()) {
        std::ostream os(&fichier);
        ecrit(os);
    }
    if (fichier.termine())
        return true;
    std::cerr << programme << " : impossible d'ecrire " << sortie << " : " << raison_ecriture(fichier.erreur())
              << std::endl;
    return false;
}

int lance(const char* programme, int (*travail)(int, char**), int argc, char** argv)
{
    protege_descripteurs();
    try {
        return travail(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << programme << " : memoire insuffisante" << std::endl;
        return 2;
    }
}
