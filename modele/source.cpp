#include "modele/source.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <istream>
#include <iterator>

#include <sys/mman.h>

#include "util/Stringpp.h"
#include "util/recherche.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool source_texte::ouvre(const std::string& nom)
{
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    if (std::filesystem::is_directory(etat))
        return false;
    regulier_ = std::filesystem::is_regular_file(etat);
    return fichier_.open(nom, std::ios::in | std::ios::binary) != nullptr;
}

std::size_t source_texte::replie(char* tampon, std::size_t lus, bool fin)
{
    cr_retenu_ = false;
    // Each stretch up to the next CR moves down in one piece: most sources
    // hold no CR at all.
    std::size_t garde = 0;
    std::size_t i = 0;
    while (i < lus) {
        const void* cr = std::memchr(tampon + i, '\r', lus - i);
        const std::size_t j = cr != nullptr ? std::size_t(static_cast<const char*>(cr) - tampon) : lus;
        if (garde != i)
            std::memmove(tampon + garde, tampon + i, j - i);
        garde += j - i;
        i = j;
        if (i == lus)
            break;
        if (i + 1 < lus && tampon[i + 1] == '\n') {
            ++i;  // the LF that follows stands for the pair
            continue;
        }
        if (i + 1 == lus && !fin) {
            cr_retenu_ = true;  // the next block tells what it is
            break;
        }
        tampon[garde++] = tampon[i++];  // a lone CR stays
    }
    return garde;
}

source_texte::int_type source_texte::underflow()
{
    while (gptr() == egptr()) {
        std::size_t lus = 0;
        if (cr_retenu_)
            tampon_[lus++] = '\r';
        const std::streamsize nouveaux = fichier_.sgetn(tampon_ + lus, std::streamsize(sizeof tampon_ - lus));
        const bool fin = nouveaux <= 0;
        lus += fin ? 0 : std::size_t(nouveaux);
        if (lus == 0)
            return traits_type::eof();
        setg(tampon_, tampon_, tampon_ + replie(tampon_, lus, fin));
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
    while (n - donnes >= std::streamsize(sizeof tampon_ / 2)) {
        std::size_t lus = 0;
        if (cr_retenu_)
            s[donnes + std::streamsize(lus++)] = '\r';
        const std::streamsize nouveaux = fichier_.sgetn(s + donnes + std::streamsize(lus), n - donnes - std::streamsize(lus));
        const bool fin = nouveaux <= 0;
        lus += fin ? 0 : std::size_t(nouveaux);
        if (lus == 0)
            return donnes;
        donnes += std::streamsize(replie(s + donnes, lus, fin));
        if (fin)
            return donnes;
    }
    if (donnes < n)
        donnes += std::streambuf::xsgetn(s + donnes, n - donnes);
    return donnes;
}

namespace {

// The limit of the characters held for one match (lex_pile.l).
constexpr long limite_jeton = 16383;

bool caractere_commentaire(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '-' && c != '@' && c != '^' && c != '|';
}

// The first character of [debut, fin) that a comment may not hold, or fin.
const char* fin_des_caracteres_de_commentaire(const char* debut, const char* fin)
{
#if defined(__SSE2__)
    const __m128i espace = _mm_set1_epi8(0x20);
    const __m128i suppression = _mm_set1_epi8(0x7F);
    const __m128i guillemet = _mm_set1_epi8('"');
    const __m128i tiret = _mm_set1_epi8('-');
    const __m128i arobase = _mm_set1_epi8('@');
    const __m128i circonflexe = _mm_set1_epi8('^');
    const __m128i barre = _mm_set1_epi8('|');
    for (; fin - debut >= 16; debut += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut));
        // Signed: the bytes from 0x80 on are below the space too.
        const __m128i hors = _mm_or_si128(_mm_cmplt_epi8(v, espace), _mm_cmpeq_epi8(v, suppression));
        const __m128i interdits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, guillemet), _mm_cmpeq_epi8(v, tiret)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, arobase), _mm_cmpeq_epi8(v, circonflexe)),
                         _mm_cmpeq_epi8(v, barre)));
        if (const int masque = _mm_movemask_epi8(_mm_or_si128(hors, interdits)))
            return debut + __builtin_ctz(unsigned(masque));
    }
#endif
    while (debut < fin && caractere_commentaire(static_cast<unsigned char>(*debut)))
        ++debut;
    return debut;
}

}  // namespace

// Prepares the read characters up to fin in place: each comment that the
// scanner would skip whole becomes "/**/". Shortening only moves text
// down, behind the reading point.
void pile_lexer_fichier::prepare_lignes(std::size_t fin)
{
    char* const tampon = tampon_.get();
    char* ecrit = tampon + pret_;
    const char* lu = tampon + pret_;
    const char* const bout = tampon + fin;
    auto recopie = [&ecrit](const char* debut, const char* fin_copie) {
        if (ecrit == debut) {
            ecrit += fin_copie - debut;
        } else if (fin_copie - debut <= 16) {  // mostly a line feed or two between comments
            while (debut < fin_copie)
                *ecrit++ = *debut++;
        } else {
            std::memmove(ecrit, debut, std::size_t(fin_copie - debut));
            ecrit += fin_copie - debut;
        }
    };
    while (lu < bout) {
        if (ligne_brute_) {  // the rest of a line that goes over as it is
            const void* saut = std::memchr(lu, '\n', std::size_t(bout - lu));
            const char* suite = saut != nullptr ? static_cast<const char*>(saut) + 1 : bout;
            recopie(lu, suite);
            lu = suite;
            ligne_brute_ = saut == nullptr;
            continue;
        }
        const void* barre = std::memchr(lu, '/', std::size_t(bout - lu));
        const char* ouverture = static_cast<const char*>(barre);
        if (ouverture == nullptr || ouverture + 1 == bout) {
            recopie(lu, bout);
            break;
        }
        if (ouverture[1] != '*') {
            recopie(lu, ouverture + 1);
            lu = ouverture + 1;
            continue;
        }
        recopie(lu, ouverture);
        // The run of comment characters from the opening, and the last
        // closing in it: the comment the scanner's longest match takes.
        const char* fin_course = fin_des_caracteres_de_commentaire(ouverture + 2, bout);
        const char* fermeture = nullptr;
        if (fin_course - ouverture < limite_jeton)
            for (const char* k = fin_course; k >= ouverture + 4; --k)
                if (k[-2] == '*' && k[-1] == '/') {
                    fermeture = k;
                    break;
                }
        if (fermeture == nullptr) {  // not certain: the line goes over as it is
            lu = ouverture;
            ligne_brute_ = true;
            continue;
        }
        std::memcpy(ecrit, "/**/", 4);
        ecrit += 4;
        retires_ += (fermeture - ouverture) - 4;
        if (garde_raccourcis)
            raccourcis_.push_back({livres_ + long(ecrit - tampon) - long(debut_pret_), retires_});
        lu = fermeture;
    }
    pret_ = std::size_t(ecrit - tampon);
}

long pile_lexer_fichier::source_ailleurs(long position) const
{
    // The stretch ends at the next shortening, or at what flex has been
    // handed: the shortenings still to come lie past it.
    const std::size_t fin = raccourcis_.size();
    if (position < 0)
        return position;
    if (premier_ == fin || position < raccourcis_[premier_].position) {
        zone_ = {0, premier_ == fin ? livres_ : raccourcis_[premier_].position, 0};
        return position;
    }
    // Asked mostly in order, about the statement in progress (the block
    // read ahead may hold many shortenings after it).
    std::size_t i = fin - 1;
    if (position < raccourcis_[fin - 1].position) {
        i = dernier_au_plus(raccourcis_, premier_, dernier_, position, [](const raccourci& r) { return r.position; });
        dernier_ = i;
    }
    zone_ = {raccourcis_[i].position, i + 1 < fin ? raccourcis_[i + 1].position : livres_, raccourcis_[i].retires};
    return position + raccourcis_[i].retires;
}

void pile_lexer_fichier::oublie_avant(long position)
{
    // The last shortening at or before the offset still counts for it.
    while (raccourcis_.size() - premier_ >= 2 && raccourcis_[premier_ + 1].position <= position)
        ++premier_;
    if (premier_ >= 4096 && premier_ * 2 >= raccourcis_.size()) {
        raccourcis_.erase(raccourcis_.begin(), raccourcis_.begin() + long(premier_));
        dernier_ -= std::min(dernier_, premier_);
        premier_ = 0;
    }
}

bool pile_lexer_fichier::remplit()
{
    // What is prepared and not handed over moves to the front, with the
    // part of a line read after it.
    const std::size_t reste = brut_ - debut_pret_;
    if (debut_pret_ > 0) {
        std::memmove(tampon_.get(), tampon_.get() + debut_pret_, reste);
        pret_ -= debut_pret_;
        brut_ = reste;
        debut_pret_ = 0;
    }
    if (!fin_flux_) {
        if (!yyin.bad() && !yyin.eof() && !yyin.fail()) {
            yyin.read(tampon_.get() + brut_, std::streamsize(taille_tampon_ - brut_));
            brut_ += std::size_t(yyin.gcount());
        }
        fin_flux_ = yyin.bad() || yyin.eof() || yyin.fail();
        if (!fin_flux_ && taille_tampon_ < grand_tampon) {  // a large source: a large buffer
            std::unique_ptr<char[]> grand(new char[grand_tampon]);
            std::memcpy(grand.get(), tampon_.get(), brut_);
            tampon_ = std::move(grand);
            taille_tampon_ = grand_tampon;
        }
    }
    // Complete lines only, since a comment ends before its line does; all
    // of it at the end of the stream; a line too long for the buffer goes
    // over as it is.
    std::size_t fin = brut_;
    if (!fin_flux_) {
        const char* debut = tampon_.get() + pret_;
        const char* dernier = debut + brut_ - pret_;
        while (dernier > debut && dernier[-1] != '\n')
            --dernier;
        fin = std::size_t(dernier - tampon_.get());
        if (fin == pret_ && brut_ - pret_ >= taille_tampon_ / 2) {
            ligne_brute_ = true;
            fin = brut_;
        }
    }
    prepare_lignes(fin);
    // The unprepared part follows what was prepared.
    if (fin < brut_) {
        std::memmove(tampon_.get() + pret_, tampon_.get() + fin, brut_ - fin);
        brut_ = pret_ + (brut_ - fin);
    } else {
        brut_ = pret_;
    }
    return pret_ > debut_pret_ || !fin_flux_;
}

int pile_lexer_fichier::LexerInput(char* buf, int max_size)
{
    while (pret_ == debut_pret_) {
        if (fin_flux_ && brut_ == pret_) {
            // A read error after some characters: those are scanned first
            // and the error comes with the next request, as with
            // one-character reads.
            return yyin.bad() ? -1 : 0;
        }
        if (!remplit() && pret_ == debut_pret_)
            return yyin.bad() ? -1 : 0;
    }
    const std::size_t n = std::min(std::size_t(max_size), pret_ - debut_pret_);
    std::memcpy(buf, tampon_.get() + debut_pret_, n);
    debut_pret_ += n;
    livres_ += long(n);
    return int(n);
}

tampon_memoire::tampon_memoire(std::string_view texte)
{
    char* debut = const_cast<char*>(texte.data());  // only ever read
    setg(debut, debut, debut + texte.size());
}

texte_source::~texte_source()
{
    libere();
}

void texte_source::libere()
{
    if (carte_ != nullptr)
        munmap(carte_, taille_carte_);
    carte_ = nullptr;
    grand_ = nullptr;
    taille_ = 0;
    petit_.clear();
}

lecture texte_source::lit(const std::string& nom)
{
    libere();
    std::error_code erreur;
    const std::filesystem::file_status etat = std::filesystem::status(nom, erreur);
    if (std::filesystem::is_directory(etat))
        return lecture::dossier;
    source_texte source;
    errno = 0;
    if (!source.ouvre(nom))
        return errno == EACCES ? lecture::refusee : errno == ENOENT ? lecture::introuvable : lecture::echec;
    const std::size_t annoncee =
        std::filesystem::is_regular_file(etat) ? std::size_t(std::filesystem::file_size(nom, erreur)) : 0;
    try {
        constexpr std::size_t grande_page = std::size_t(2) << 20;
        if (annoncee >= grande_page / 2) {
            // Whole huge pages, aligned, with room for one more byte than
            // announced: reading it tells that the file has grown.
            const std::size_t capacite = (annoncee + 1 + grande_page - 1) / grande_page * grande_page;
            taille_carte_ = capacite + grande_page;
            carte_ = mmap(nullptr, taille_carte_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (carte_ == MAP_FAILED) {
                carte_ = nullptr;
            } else {
                grand_ = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(carte_) + grande_page - 1)
                                                 & ~std::uintptr_t(grande_page - 1));
                madvise(grand_, capacite, MADV_HUGEPAGE);
                std::streamsize n;
                while (taille_ < capacite
                       && (n = source.sgetn(grand_ + taille_, std::streamsize(capacite - taille_))) > 0)
                    taille_ += std::size_t(n);
                if (taille_ < capacite)
                    return lecture::reussie;
                petit_.assign(grand_, taille_);  // it grows as it is read: on in ordinary memory
                munmap(carte_, taille_carte_);
                carte_ = nullptr;
                grand_ = nullptr;
            }
        }
        // Straight into the text, in large blocks.
        std::size_t lus = petit_.size();
        petit_.resize(std::max<std::size_t>(lus + (1 << 16), annoncee + 1));
        for (;;) {
            const std::streamsize n = source.sgetn(petit_.data() + lus, std::streamsize(petit_.size() - lus));
            if (n <= 0)
                break;
            lus += std::size_t(n);
            if (lus == petit_.size())
                petit_.resize(2 * lus);
        }
        petit_.resize(lus);
    } catch (const std::ios_base::failure&) {  // the file buffer's read error
        libere();
        return lecture::echec;
    }
    return lecture::reussie;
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

std::size_t compte_octets(const char* debut, const char* fin, char a, char b)
{
    std::size_t n = 0;
#if defined(__SSE2__)
    // Each match adds one to its byte of the sums (a comparison gives -1),
    // which are added up before any can pass 255.
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i zero = _mm_setzero_si128();
    while (fin - debut >= 16) {
        __m128i sommes = zero;
        for (int tour = 0; tour < 255 && fin - debut >= 16; ++tour, debut += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(debut));
            sommes = _mm_sub_epi8(sommes, _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        }
        const __m128i totaux = _mm_sad_epu8(sommes, zero);
        n += std::size_t(_mm_cvtsi128_si32(totaux)) + std::size_t(_mm_cvtsi128_si32(_mm_srli_si128(totaux, 8)));
    }
#endif
    for (; debut < fin; ++debut)
        n += *debut == a || *debut == b;
    return n;
}

std::string nom_de_base(const std::string& nom)
{
    const std::string::size_type place_point = find(nom, ".qn");
    return place_point == std::string::npos ? nom : my_before(nom, int(place_point));
}
