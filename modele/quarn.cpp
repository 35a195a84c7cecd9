// The driver: the command line, the interactive phase in the main window,
// the assembly run over one source file and the flow that chains the run,
// label resolution and the machine file.
//
// Each stage reports its own fatal errors and ends the program itself, so
// the flow here only goes on while every stage has succeeded. Standard
// output carries only this file's texts: help, version, final report.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "modele/lex_pile.h"
#include "modele/pile.h"
#include "parse_pile.hpp"
#include "util/Stringpp.h"
#include "util/formspp.h"
#include "util/module_affichage.h"

namespace {

const std::string version = "0.1.1";

// ------------------------------------------------------------ the source

// A source file read as text: each CR LF pair reaches the scanner as one
// LF, so both line-end conventions scan alike, while a lone CR stays (the
// scanner rejects it). A read error makes the file buffer throw, which the
// reading istream turns into its bad state, so the scanner sees it.
class source_texte : public std::streambuf {
public:
    // False when the file is missing, cannot be read, or is a directory.
    bool ouvre(const std::string& nom)
    {
        std::error_code erreur;
        const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
        if (std::filesystem::is_directory(etat))
            return false;
        regulier_ = std::filesystem::is_regular_file(etat);
        return fichier_.open(nom, std::ios::in | std::ios::binary) != nullptr;
    }

    // True for a regular file, which may be read ahead in blocks (a pipe or
    // a terminal is read one character at a time).
    bool regulier() const { return regulier_; }

protected:
    int_type underflow() override
    {
        while (gptr() == egptr()) {
            std::size_t lus = 0;
            if (cr_retenu_)
                tampon_[lus++] = '\r';
            const std::streamsize nouveaux =
                fichier_.sgetn(tampon_ + lus, std::streamsize(sizeof tampon_ - lus));
            const bool fin = nouveaux <= 0;
            lus += fin ? 0 : std::size_t(nouveaux);
            if (lus == 0)
                return traits_type::eof();
            cr_retenu_ = false;
            // Each stretch up to the next CR moves down in one piece: most
            // sources hold no CR at all.
            std::size_t garde = 0;
            std::size_t i = 0;
            while (i < lus) {
                const void* cr = std::memchr(tampon_ + i, '\r', lus - i);
                const std::size_t j = cr != nullptr ? std::size_t(static_cast<const char*>(cr) - tampon_) : lus;
                if (garde != i)
                    std::memmove(tampon_ + garde, tampon_ + i, j - i);
                garde += j - i;
                i = j;
                if (i == lus)
                    break;
                if (i + 1 < lus && tampon_[i + 1] == '\n') {
                    ++i;  // the LF that follows stands for the pair
                    continue;
                }
                if (i + 1 == lus && !fin) {
                    cr_retenu_ = true;  // the next block tells what it is
                    break;
                }
                tampon_[garde++] = tampon_[i++];  // a lone CR stays
            }
            setg(tampon_, tampon_, tampon_ + garde);
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::filebuf fichier_;
    char tampon_[1 << 16];
    bool cr_retenu_ = false;
    bool regulier_ = false;
};

// The scanner over a source that is a regular file: each request for input
// hands flex as many characters as it has room for, where pileFlexLexer
// reads one. flex rescans the token in progress from its start after every
// refill of its buffer, so one-character reads cost each token the square
// of its length. Tokens, line counts and the 16383-character limit stay the
// same: the limit counts the characters held for the match in progress,
// whatever the size of the reads.
class pile_lexer_fichier : public pileFlexLexer {
public:
    using pileFlexLexer::pileFlexLexer;

protected:
    int LexerInput(char* buf, int max_size) override
    {
        // A read error after some characters: those are scanned first and
        // the error comes with the next request, as with one-character reads.
        if (yyin.bad())
            return -1;
        if (yyin.eof() || yyin.fail())
            return 0;
        yyin.read(buf, max_size);
        const int lus = int(yyin.gcount());
        return lus == 0 && yyin.bad() ? -1 : lus;
    }
};

// ------------------------------------------------------------ the run

// Parses <fname>.qn, writing the trace to <fname>.log (created or emptied
// first, whatever happens next). Returns the assembled program, or null
// when the source cannot be read, after telling the user.
std::unique_ptr<pile_tpen_fichier> parse(const std::string& fname)
{
    std::unique_ptr<pile_tpen_fichier> resu;
    const std::string nomf_log = fname + ".log";
    const std::string nomf_pile = fname + ".qn";

    source_texte f_pile;
    const bool lisible = f_pile.ouvre(nomf_pile);
    std::fstream f_log(nomf_log, std::ios::out | std::ios::trunc);
    if (lisible) {
        std::istream entree(&f_pile);
        std::unique_ptr<pileFlexLexer> ppile_lexer;
        if (f_pile.regulier())
            ppile_lexer = std::make_unique<pile_lexer_fichier>(&entree, &f_log);
        else
            ppile_lexer = std::make_unique<pileFlexLexer>(&entree, &f_log);
        class_pile_parser pileparser;
        pileparser.plexer = ppile_lexer.get();
        pileparser.parse(f_log);
        resu.reset(pileparser.pmodule_parse);
    } else {
        signale(std::cerr, "FICHIER non trouve !");
    }
    f_log.close();
    return resu;
}

// ------------------------------------------------------- the command line

void ecrit_aide()
{
    const char* const lignes[] = {
        "",
        "        QUARN: assembleur de machine a pile",
        nullptr,  // the author and the version
        "",
        "   syntax:",
        "",
        "         quarn <filename> ",
        "",
        "         OR quarn -v",
        "",
        "         OR quarn -h",
        "",
        "",
        "   options:",
        "",
        "      -h : this help",
        "",
        "      -v : version ",
        "",
    };
    for (const char* ligne : lignes) {
        if (ligne != nullptr)
            std::cout << ligne << std::endl;
        else
            std::cout << "        auteur L. Pradet , version " << version << std::endl;
    }
}

// The base name: everything from the first ".qn" on is dropped, wherever
// it stands.
std::string nom_de_base(const std::string& nom)
{
    const std::string::size_type place_point = find(nom, ".qn");
    return place_point == std::string::npos ? nom : my_before(nom, int(place_point));
}

// ---------------------------------------------------- the interactive phase

// Shows the main window until the user assembles or quits. Returns the
// chosen base name (empty when nothing was chosen); "Quitter", or closing
// the window, ends the program with status 0.
std::string phase_interactive(int argc, char** argv)
{
    if (!affichage_disponible()) {
        std::cerr << "ERREUR : aucun affichage graphique disponible, la fenetre de quarn ne peut "
                     "pas s'ouvrir."
                  << std::endl
                  << "Pour assembler sans fenetre : quarn <fichier.qn>" << std::endl;
        std::exit(1);
    }

    // FLTK keeps only a pointer to a label: the text must outlive the window.
    static const std::string chaine_version = "quarn version : " + version;
    auto fenetre = reinterpret_cast<decltype(&quarn_affichage_fenetre)>(
        fonction_affichage("quarn_affichage_fenetre"));
    return fenetre(argc, argv, chaine_version.c_str());
}

// ------------------------------------------------------- the machine file

// The machine file being written. Its bytes go to a new file beside it,
// which replaces the earlier one only once every byte has reached it, so a
// failed write (a full disk, a size limit) leaves the earlier machine file
// whole. A name that leads to something other than a regular file (a
// device, a pipe), or a folder where no file can be added, is written in
// place, as the file itself.
class fichier_machine {
public:
    explicit fichier_machine(const std::string& nom)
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
        if (fd_ < 0) {
            provisoire_.clear();
            fd_ = open(nom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        }
    }

    ~fichier_machine()
    {
        if (fd_ >= 0)
            close(fd_);
        if (!provisoire_.empty())
            unlink(provisoire_.c_str());
    }

    fichier_machine(const fichier_machine&) = delete;
    fichier_machine& operator=(const fichier_machine&) = delete;

    bool ouvert() const { return fd_ >= 0; }

    // Writes all the bytes and puts the file in its place; false when any
    // byte failed to reach it, the earlier file then being left as it was.
    bool ecrit(const std::string& octets)
    {
        const bool en_place = provisoire_.empty();
        bool reussi = ecrit_tout(octets);
        if (en_place && !reussi)
            (void)ftruncate(fd_, 0);  // no part of a machine file may pass for it
        if (!en_place)
            reussi = fchmod(fd_, mode_) == 0 && reussi;
        reussi = close(std::exchange(fd_, -1)) == 0 && reussi;
        if (en_place)
            return reussi;
        reussi = reussi && std::rename(provisoire_.c_str(), cible_.c_str()) == 0;
        if (reussi)
            provisoire_.clear();  // in its place: nothing left to remove
        return reussi;
    }

private:
    static mode_t mode_par_defaut()
    {
        const mode_t masque = umask(0);
        umask(masque);
        return 0666 & ~masque;
    }

    bool ecrit_tout(const std::string& octets)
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

    std::string cible_;       // the file the machine file's name leads to
    std::string provisoire_;  // the new file beside it, until it takes its place
    mode_t mode_ = 0;         // the permissions the machine file keeps or gets
    int fd_ = -1;
};

// ------------------------------------------------------------ the flow

// Writes the final report on standard output and in a box.
void rapporte(const std::string& texte)
{
    signale(std::cout, texte);
}

// Assembles <nomf>.qn into nomf_bin. Every error in the source ends the
// program where it is found; what comes back here is a report.
void assemble(const std::string& nomf, const std::string& nomf_bin)
{
    const std::unique_ptr<pile_tpen_fichier> pautom = parse(nomf);
    if (pautom == nullptr)
        return;
    pautom->replace();
    pautom->controle_taille();  // before the machine file is opened

    fichier_machine f_bin(nomf_bin);
    if (!f_bin.ouvert()) {
        rapporte("pas de generation ...");
        return;
    }
    std::ostringstream image;
    pautom->put_machine(image);
    rapporte(f_bin.ecrit(image.str()) ? "generation de " + nomf_bin : "pas de generation ...");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string nomf;
    if (argc <= 1) {
        nomf = phase_interactive(argc, argv);
    } else {
        const std::string argument = argv[1];
        if (argument == "-h") {
            ecrit_aide();
            return 0;
        }
        if (argument == "-v") {
            std::cout << "QUARN : assembleur de machine a pile  " << version << std::endl;
            return 0;
        }
        nomf = argument;
    }
    nomf = nom_de_base(nomf);
    const std::string nomf_bin = nomf + ".bin";
    assemble(nomf, nomf_bin);
    return 0;
}
