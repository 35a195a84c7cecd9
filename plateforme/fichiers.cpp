/*
 * Reads input files as a folded stream or whole under a size limit. source_texte is a stream
 * buffer that folds CR LF block by block as its reader asks for more. Whole reads end in lit_tout,
 * which fills a string and tells how it went as a lecture; source_lue::lit tries a memory map
 * first and otherwise passes a source_texte to it, while lit_octets passes a plain file buffer, so
 * that the bytes stay as they are. A failed open is explained from errno, which the whole reads
 * clear just before opening.
 */
#include "plateforme/fichiers.h"

#include <iostream>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modele/caracteres.h"
#include "util/Stringpp.h"

bool source_texte::ouvre(const std::string& nom)
{
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
    // turned away here. A missing file is neither a folder nor regular, and the open below refuses
    // it.
    if (std::filesystem::is_directory(etat))
        return false;
    regulier_ = std::filesystem::is_regular_file(etat);
    return fichier_.open(nom, std::ios::in | std::ios::binary) != nullptr;
}

source_texte::int_type source_texte::underflow()
{
    if (tampon_ == nullptr)
        tampon_.reset(new char[taille_tampon]);
    // A block can fold to nothing, as when the read gives a lone CR that is held back until the
    // next byte is known. The loop then reads again, since *gptr() needs at least one character.
    while (gptr() == egptr()) {
        std::size_t lus = 0;
        // The CR held back from the block before goes first, so that a pair cut by the block
        // boundary is still folded.
        if (cr_retenu_)
            tampon_[lus++] = '\r';
        const std::streamsize nouveaux = fichier_.sgetn(tampon_.get() + lus, std::streamsize(taille_tampon - lus));
        const bool fin = nouveaux <= 0;
        lus += fin ? 0 : std::size_t(nouveaux);
        // The end is told only when no held CR is left either: a final lone CR makes lus 1 and
        // still goes out.
        if (lus == 0)
            return traits_type::eof();
        setg(tampon_.get(), tampon_.get(), tampon_.get() + replie_crlf(tampon_.get(), lus, fin, cr_retenu_));
    }
    return traits_type::to_int_type(*gptr());
}

std::streamsize source_texte::xsgetn(char* s, std::streamsize n)
{
    // What is already here first, then whole blocks read in place.
    std::streamsize donnes = std::min(n, std::streamsize(egptr() - gptr()));
    if (donnes > 0) {  // (no buffer yet before the first read)
        std::memcpy(s, gptr(), std::size_t(donnes));
        gbump(int(donnes));
    }
    // While at least 32768 bytes are wanted, blocks go straight into s and are folded there.
    // Folding shortens them, so one round may not be enough: 40000 bytes read with 10000 pairs
    // leave 30000, and the missing 10000 then come through the buffer below.
    while (n - donnes >= std::streamsize(taille_tampon / 2)) {
        std::size_t lus = 0;
        if (cr_retenu_)
            s[donnes + std::streamsize(lus++)] = '\r';
        const std::streamsize nouveaux = fichier_.sgetn(s + donnes + std::streamsize(lus), n - donnes - std::streamsize(lus));
        const bool fin = nouveaux <= 0;
        lus += fin ? 0 : std::size_t(nouveaux);
        if (lus == 0)
            return donnes;
        donnes += std::streamsize(replie_crlf(s + donnes, lus, fin, cr_retenu_));
        if (fin)
            return donnes;
    }
    // The base class takes the rest through underflow, which fills the buffer again; it is empty
    // by now, since donnes < n means that the first copy drained it.
    if (donnes < n)
        donnes += std::streambuf::xsgetn(s + donnes, n - donnes);
    return donnes;
}

namespace {

lecture ouverture_refusee()
{
    // An errno still at 0, or any other value, gives the general failure.
    return errno == EACCES ? lecture::refusee : errno == ENOENT ? lecture::introuvable : lecture::echec;
}

// Reads what flux gives into texte, at most limite + 1 bytes: one more
// than the limit tells that the file passes it. The size of a regular file
// is only a hint: a file may grow or shrink as it is read.
lecture lit_tout(std::streambuf& flux, std::string& texte, std::size_t annoncee, std::size_t limite)
{
    texte.clear();
    if (annoncee > limite)
        return lecture::trop_grand;
    std::size_t lus = 0;
    // The extra byte leaves room after a file of the announced size, so the next read meets the
    // end without growing the string: 100000 bytes announced give a string of 100001. The limite +
    // 1 cap bounds the memory whatever the file holds.
    texte.resize(std::min(std::max<std::size_t>(annoncee + 1, 1 << 16), limite + 1));
    try {
        for (;;) {
            const std::streamsize n = flux.sgetn(texte.data() + lus, std::streamsize(texte.size() - lus));
            if (n <= 0)
                break;
            lus += std::size_t(n);
            if (lus > limite) {
                texte.clear();
                texte.shrink_to_fit();
                return lecture::trop_grand;
            }
            // Here lus is above 0 and at most limite, so the new size is always larger than lus. A
            // full string would make the next read ask for 0 bytes, which would pass for the end
            // of the file.
            if (lus == texte.size())
                texte.resize(std::min(2 * lus, limite + 1));
        }
    } catch (const std::ios_base::failure&) {  // the file buffer's read error
        texte.clear();
        return lecture::echec;
    }
    texte.resize(lus);
    return lecture::reussie;
}

// 0 stands for an empty file as well as for a size that is not known, so callers must still read
// to learn what there is.
std::size_t taille_annoncee(const std::string& nom, const std::filesystem::file_status& etat)
{
    std::error_code erreur;
    if (!std::filesystem::is_regular_file(etat))
        return 0;
    const auto taille = std::filesystem::file_size(nom, erreur);
    return erreur ? 0 : std::size_t(taille);
}

}  // namespace

source_lue::~source_lue()
{
    libere();
}

// Unmapping needs the length that was mapped, so taille_ is reset only afterwards. With carte_
// null, texte() turns back to copie_; views taken from the earlier text are no longer valid.
void source_lue::libere()
{
    if (carte_ != nullptr)
        munmap(carte_, taille_);
    carte_ = nullptr;
    taille_ = 0;
    copie_.clear();
}

lecture source_lue::lit(const std::string& nom, std::size_t limite)
{
    libere();
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    if (std::filesystem::is_directory(etat))
        return lecture::dossier;
    const std::size_t annoncee = taille_annoncee(nom, etat);
    if (annoncee > limite)
        return lecture::trop_grand;
    // mmap refuses a length of 0, and some regular files, such as those under /proc, announce 0
    // bytes yet have content: both are left to the stream below.
    if (annoncee > 0) {
        errno = 0;
        const int fd = open(nom.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return ouverture_refusee();
        struct stat vu {};
        void* carte = MAP_FAILED;
        // The name was measured before the open, so the descriptor is checked again: a file
        // replaced or resized in between is not mapped with the earlier length. The map outlives
        // the close that follows.
        if (fstat(fd, &vu) == 0 && S_ISREG(vu.st_mode) && std::size_t(vu.st_size) == annoncee)
            carte = mmap(nullptr, annoncee, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        close(fd);
        if (carte != MAP_FAILED) {
            if (std::memchr(carte, '\r', annoncee) == nullptr) {
                carte_ = static_cast<char*>(carte);
                taille_ = annoncee;
                return lecture::reussie;
            }
            munmap(carte, annoncee);  // CR LF to fold: read as a text
        }
    }
    source_texte source;
    errno = 0;
    if (!source.ouvre(nom))
        return ouverture_refusee();
    return lit_tout(source, copie_, annoncee, limite);
}

lecture lit_octets(const std::string& nom, std::string& octets, std::size_t limite)
{
    octets.clear();
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    if (std::filesystem::is_directory(etat))
        return lecture::dossier;
    errno = 0;
    std::filebuf fichier;
    if (fichier.open(nom, std::ios::in | std::ios::binary) == nullptr)
        return ouverture_refusee();
    // The bare filebuf keeps each CR, which in a machine file is a byte like the others.
    return lit_tout(fichier, octets, taille_annoncee(nom, etat), limite);
}

const char* raison(lecture l)
{
    switch (l) {
    case lecture::reussie:
        return "lu";
    case lecture::introuvable:
        return "fichier introuvable";
    case lecture::dossier:
        return "c'est un dossier";
    case lecture::refusee:
        return "lecture refusee";
    case lecture::trop_grand:
        return "fichier trop grand";
    // echec leaves the switch for the general text below, as would a value outside the
    // enumeration.
    case lecture::echec:
        break;
    }
    return "erreur de lecture";
}

const char* raison_source(lecture l)
{
    // The figures in the text repeat taille_source_max (16 << 20 = 16777216) and must change with
    // it.
    return l == lecture::trop_grand ? "fichier trop grand, un source a au plus 16 Mio (16777216 octets)" : raison(l);
}

std::string nom_de_base(const std::string& nom)
{
    const std::string::size_type place_point = find(nom, ".qn");
    return place_point == std::string::npos ? nom : my_before(nom, int(place_point));
}

bool lit_source(const char* programme, source_lue& source, const std::string& chemin)
{
    const lecture lue = source.lit(chemin, taille_source_max);
    if (lue == lecture::reussie)
        return true;
    std::cout.flush();
    std::cerr << programme << " : impossible de lire " << chemin << " : " << raison_source(lue) << std::endl;
    return false;
}
