#include "modele/source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>

#include "util/Stringpp.h"

bool source_texte::ouvre(const std::string& nom)
{
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    if (std::filesystem::is_directory(etat))
        return false;
    regulier_ = std::filesystem::is_regular_file(etat);
    return fichier_.open(nom, std::ios::in | std::ios::binary) != nullptr;
}

source_texte::int_type source_texte::underflow()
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

int pile_lexer_fichier::LexerInput(char* buf, int max_size)
{
    // A read error after some characters: those are scanned first and the
    // error comes with the next request, as with one-character reads.
    if (yyin.bad())
        return -1;
    if (yyin.eof() || yyin.fail())
        return 0;
    yyin.read(buf, max_size);
    const int lus = int(yyin.gcount());
    return lus == 0 && yyin.bad() ? -1 : lus;
}

tampon_memoire::tampon_memoire(const std::string& texte)
{
    char* debut = const_cast<char*>(texte.data());  // only ever read
    setg(debut, debut, debut + texte.size());
}

lecture lit_source(const std::string& nom, std::string& texte)
{
    texte.clear();
    std::error_code erreur;
    if (std::filesystem::is_directory(std::filesystem::status(nom, erreur)))
        return lecture::dossier;
    source_texte source;
    errno = 0;
    if (!source.ouvre(nom))
        return errno == EACCES ? lecture::refusee : errno == ENOENT ? lecture::introuvable : lecture::echec;
    std::istream entree(&source);
    char bloc[1 << 16];
    while (entree.read(bloc, sizeof bloc) || entree.gcount() > 0)
        texte.append(bloc, std::size_t(entree.gcount()));
    return entree.bad() ? lecture::echec : lecture::reussie;
}

lecture lit_octets(const std::string& nom, std::string& octets)
{
    octets.clear();
    std::error_code erreur;
    if (std::filesystem::is_directory(std::filesystem::status(nom, erreur)))
        return lecture::dossier;
    errno = 0;
    std::ifstream f(nom, std::ios::binary);
    if (!f)
        return errno == EACCES ? lecture::refusee : errno == ENOENT ? lecture::introuvable : lecture::echec;
    char bloc[1 << 16];
    while (f.read(bloc, sizeof bloc) || f.gcount() > 0)
        octets.append(bloc, std::size_t(f.gcount()));
    return f.bad() ? lecture::echec : lecture::reussie;
}

bool ecrit_fichier(const std::string& nom, const std::string& texte)
{
    std::ofstream f(nom, std::ios::binary | std::ios::trunc);
    f.write(texte.data(), std::streamsize(texte.size()));
    f.close();
    return !f.fail();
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
    case lecture::echec:
        break;
    }
    return "erreur de lecture";
}

std::string nom_de_base(const std::string& nom)
{
    const std::string::size_type place_point = find(nom, ".qn");
    return place_point == std::string::npos ? nom : my_before(nom, int(place_point));
}
