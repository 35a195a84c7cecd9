// Reading the programs' input files: a source read as text (CR LF folded),
// streamed for quarn or whole for the companion programs, and a machine
// file read as it is. Every whole read takes at most a given number of
// bytes, so that no input, endless or huge, can fill the memory.
#ifndef PLATEFORME_FICHIERS_H
#define PLATEFORME_FICHIERS_H

#include <cstddef>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

// quarn's source file read as text: each CR LF pair reaches the scanner as
// one LF. A read error makes the file buffer throw, which the reading
// istream turns into its bad state, so the scanner sees it.
class source_texte : public std::streambuf {
public:
    // False when the file is missing, cannot be read, or is a directory.
    bool ouvre(const std::string& nom);

    // True for a regular file, which may be read ahead in blocks (a pipe or
    // a terminal is read one character at a time).
    bool regulier() const { return regulier_; }

protected:
    int_type underflow() override;
    // Large reads fold straight into the reader's buffer.
    std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
    static constexpr std::size_t taille_tampon = std::size_t(1) << 16;
    std::filebuf fichier_;
    std::unique_ptr<char[]> tampon_;  // allocated at the first read
    bool cr_retenu_ = false;
    bool regulier_ = false;
};

// The largest source the companion programs read: 16 Mio, far more than
// any program (a machine file holds at most 65531 bytes of code, a
// source of 200000 commented lines about 5 Mio).
constexpr std::size_t taille_source_max = std::size_t(16) << 20;

// How reading a whole file ended.
enum class lecture { reussie, introuvable, dossier, refusee, echec, trop_grand };

// A source read whole, CR LF folded. A regular file without CR is mapped
// into memory as it is, all its pages at once, rather than copied: a
// source of megabytes would cost as many page faults as it has pages.
class source_lue {
public:
    source_lue() = default;
    ~source_lue();
    source_lue(const source_lue&) = delete;
    source_lue& operator=(const source_lue&) = delete;

    // Reads the source nom; trop_grand, with nothing kept, when it holds
    // more than limite bytes.
    lecture lit(const std::string& nom, std::size_t limite);
    std::string_view texte() const { return carte_ != nullptr ? std::string_view(carte_, taille_) : copie_; }

private:
    void libere();

    char* carte_ = nullptr;  // the mapped file, when it is one
    std::size_t taille_ = 0;
    std::string copie_;      // otherwise the text
};

// Reads the source chemin of a companion program into source; when it
// cannot, writes "PROGRAMME : impossible de lire CHEMIN : RAISON" on
// standard error (standard output flushed first, so that the two stay in
// order) and returns false.
bool lit_source(const char* programme, source_lue& source, const std::string& chemin);

// Reads the file nom whole into octets, as it is (a machine file);
// trop_grand when it holds more than limite bytes.
lecture lit_octets(const std::string& nom, std::string& octets, std::size_t limite);

// Why a file could not be read, in the programs' words ("fichier introuvable").
const char* raison(lecture l);
// The same for a source, whose size has the limit above.
const char* raison_source(lecture l);

// The base name of a source named nom: everything from the first ".qn" on
// is dropped, wherever it stands ("prog" and "prog.qn" are one source).
std::string nom_de_base(const std::string& nom);

#endif
