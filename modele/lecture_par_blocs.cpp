#include "modele/lecture_par_blocs.h"

#include <algorithm>
#include <cstring>
#include <istream>

#include "modele/caracteres.h"
#include "util/recherche.h"

namespace {

// The limit of the characters held for one match (lex_pile.l).
constexpr long limite_jeton = 16383;

}  // namespace

namespace {

// The end of the comment that opens at ouverture, when it is certain: its
// characters all comment characters up to its last closing before the
// first one it may not hold, within the scanner's limit; null otherwise.
const char* fin_de_commentaire_certaine(const char* ouverture, const char* bout)
{
    const char* fin_course = fin_des_caracteres_de_commentaire(ouverture + 2, bout);
    if (fin_course - ouverture >= limite_jeton)
        return nullptr;
    for (const char* k = fin_course; k >= ouverture + 4; --k)
        if (k[-2] == '*' && k[-1] == '/')
            return k;
    return nullptr;
}

}  // namespace

// Copies [lu, fin) of the buffer down to ecrit, each comment that the
// scanner would skip whole becoming "/**/". Shortening only moves text
// down, behind the reading point.
char* pile_lexer_fichier::prepare_morceau(const char* lu, const char* bout, char* ecrit)
{
    char* const tampon = tampon_.get();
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
        const char* fermeture = fin_de_commentaire_certaine(ouverture, bout);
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
    return ecrit;
}

// Prepares the read characters up to fin in place. With
// regroupe_lignes_vides, each run of lines that hold nothing but spaces and
// comments goes over as one line feed, which stands for them all.
void pile_lexer_fichier::prepare_lignes(std::size_t fin)
{
    char* const tampon = tampon_.get();
    char* ecrit = tampon + pret_;
    const char* lu = tampon + pret_;
    const char* const bout = tampon + fin;
    if (!regroupe_lignes_vides) {
        pret_ = std::size_t(prepare_morceau(lu, bout, ecrit) - tampon);
        return;
    }
    // A run ends with the block: the scanner may have its line feed before
    // the next block is read. The other lines are prepared as they come, a
    // stretch of them at a time.
    bool groupe_ouvert = false;
    const char* stretch = lu;  // the first line not prepared yet
    if (ligne_brute_ || (lu < bout && *lu != ' ' && *lu != '/' && *lu != '\n'))
        lu = prochaine_ligne_blanche(lu, bout);  // the block begins inside a line, or with a token
    while (lu < bout) {
        // A line of spaces and comments only, shorter than the limit?
        const char* q = lu;
        for (;;) {
            while (q < bout && *q == ' ')
                ++q;
            if (bout - q < 2 || q[0] != '/' || q[1] != '*')
                break;
            const char* fermeture = fin_de_commentaire_certaine(q, bout);
            if (fermeture == nullptr)
                break;
            q = fermeture;
        }
        if (q < bout && *q == '\n' && q - lu < limite_jeton) {
            ecrit = prepare_morceau(stretch, lu, ecrit);
            // The line feed stands at the first line's start: the
            // characters left out count from the offset after it.
            if (groupe_ouvert) {
                ++groupes_.back().lignes;
                retires_ += (q + 1) - lu;
                if (garde_raccourcis)
                    raccourcis_.back().retires = retires_;
            } else {
                const long position = livres_ + long(ecrit - tampon) - long(debut_pret_);
                groupes_.push_back({position, 1});
                *ecrit++ = '\n';
                retires_ += q - lu;
                if (garde_raccourcis)
                    raccourcis_.push_back({position + 1, retires_});
                groupe_ouvert = true;
            }
            lu = q + 1;
            stretch = lu;
            if (lu < bout && (*lu == ' ' || *lu == '/' || *lu == '\n'))
                continue;
        }
        groupe_ouvert = false;
        lu = prochaine_ligne_blanche(std::max(q, lu), bout);
    }
    ecrit = prepare_morceau(stretch, bout, ecrit);
    pret_ = std::size_t(ecrit - tampon);
    if (prochain_groupe_ == LONG_MAX && groupe_lu_ < groupes_.size())
        prochain_groupe_ = groupes_[groupe_lu_].position;
}

int pile_lexer_fichier::lignes_du_groupe()
{
    const int lignes = groupes_[groupe_lu_++].lignes;
    if (groupe_lu_ == groupes_.size()) {  // all read: the room is used again
        groupes_.clear();
        groupe_lu_ = 0;
    }
    prochain_groupe_ = groupe_lu_ < groupes_.size() ? groupes_[groupe_lu_].position : LONG_MAX;
    return lignes;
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

