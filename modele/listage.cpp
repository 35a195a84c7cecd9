#include "modele/listage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "modele/caracteres.h"
#include "modele/fins_d_enonces.h"
#include "util/Stringpp.h"

namespace {

// The address and bytes columns of a row, with the blanks around them,
// as "%-4s  %-8s  " writes them.
struct colonnes {
    char texte[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t remplies = 0;  // up to the last character that is not a blank
};
constexpr int colonne_adresse = 0;
constexpr int colonne_octets = 6;

void pose_adresse(colonnes& c, std::uint32_t a)
{
    ecrit_hex(c.texte + colonne_adresse, a & 0xFFFF, 4);
    c.remplies = colonne_adresse + 4;
}

void pose_octets(colonnes& c, const code_enonce& code)
{
    char* p = c.texte + colonne_octets;
    for (int i = 0; i < code.taille; ++i, p += 3)
        ecrit_hex(p, code.octets[i], 2);
    if (code.taille > 0)
        c.remplies = std::size_t(p - 1 - c.texte);
}

// The columns of the row of statement e: an instruction's address and
// bytes, the address an ORG sets, a label's address.
colonnes colonnes_de(std::string_view texte, const source_analysee& a, std::size_t e)
{
    const enonce& l = a.enonces[e];
    colonnes c;
    switch (l.genre) {
    case LIGNE_INSTRUCTION:
        pose_adresse(c, a.resolue.adresses[e]);
        pose_octets(c, a.codes[e]);
        break;
    case LIGNE_DIRECTIVE:
        pose_adresse(c, std::uint32_t(valeur_operande(texte_operande(l, texte))));
        break;
    case LIGNE_ETIQUETTE:
        pose_adresse(c, a.resolue.adresses[e]);
        break;
    default:
        break;
    }
    return c;
}

// n in decimal, right-aligned on `largeur` characters as printf's "%6u"
// writes it; returns the end.
char* a_droite(char* p, unsigned long n, std::size_t largeur)
{
    char chiffres[20];
    char* q = chiffres + sizeof chiffres;
    do {
        *--q = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    const std::size_t taille = std::size_t(chiffres + sizeof chiffres - q);
    for (std::size_t i = taille; i < largeur; ++i)
        *p++ = ' ';
    std::memcpy(p, q, taille);
    return p + taille;
}

// The line numbers of the rows as "%6u  " writes them. The rows come in
// the order of their lines: a number is the previous one plus one (or the
// same), and adding one to its digits costs less than writing it afresh (a
// large source has hundreds of thousands of rows). A number of up to six
// digits, with the blanks around it, is one 64-bit word kept in a
// register: reading back bytes just written one by one would stall every
// row on the processor's store buffer.
class numeros {
public:
    // Writes line n and the two blanks after it at p; returns the end.
    char* ecrit(char* p, long n)
    {
        if (n >= 1000000)
            return p + std::snprintf(p, 24, "%6lu  ", static_cast<unsigned long>(n));
        if (n != n_ && !(n == n_ + 1 && plus_un()))
            pose(n);
        n_ = n;
        const std::uint64_t octets = en_memoire(mot_);
        std::memcpy(p, &octets, 8);
        return p + 8;
    }

private:
    static std::uint64_t en_memoire(std::uint64_t mot)
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(mot);
#else
        return mot;
#endif
    }
    // The digit at byte k of the word (0 the first character).
    static unsigned octet(std::uint64_t mot, int k) { return unsigned(mot >> (8 * k)) & 0xFF; }
    static std::uint64_t avec(std::uint64_t mot, int k, unsigned c)
    {
        return (mot & ~(std::uint64_t(0xFF) << (8 * k))) | (std::uint64_t(c) << (8 * k));
    }

    // False when the number grows past six digits.
    bool plus_un()
    {
        // Nine times in ten only the last digit moves.
        const unsigned dernier = octet(mot_, 5);
        if (dernier >= '0' && dernier < '9') {
            mot_ += std::uint64_t(1) << 40;
            return true;
        }
        for (int k = 5; k >= 0; --k) {
            const unsigned c = octet(mot_, k);
            if (c != '9') {
                mot_ = avec(mot_, k, c == ' ' ? '1' : c + 1);
                return true;
            }
            mot_ = avec(mot_, k, '0');
        }
        return false;
    }

    void pose(long n)
    {
        mot_ = 0x2020202020202020;
        auto v = static_cast<unsigned long>(n);
        for (int k = 5; k >= 0 && (k == 5 || v != 0); --k) {
            mot_ = avec(mot_, k, unsigned('0' + v % 10));
            v /= 10;
        }
    }

    std::uint64_t mot_ = 0x2020202020202020;  // "%6u  " of n_, when below a million (the bytes in memory order)
    long n_ = -1;
};

// Sorts v: labels are mostly defined in the order of their addresses, in
// runs that an ORG going back breaks, and merging the runs two by two
// costs less than sorting afresh.
template <typename Avant>
void trie_par_suites(std::vector<std::size_t>& v, Avant avant)
{
    std::vector<std::size_t> bornes{0};  // where each run begins, then the end
    for (std::size_t i = 1; i < v.size(); ++i)
        if (avant(v[i], v[i - 1]))
            bornes.push_back(i);
    bornes.push_back(v.size());
    while (bornes.size() > 2) {
        std::vector<std::size_t> fusionnees{0};
        std::size_t k = 0;
        for (; k + 2 < bornes.size(); k += 2) {
            std::inplace_merge(v.begin() + long(bornes[k]), v.begin() + long(bornes[k + 1]),
                               v.begin() + long(bornes[k + 2]), avant);
            fusionnees.push_back(bornes[k + 2]);
        }
        if (k + 1 < bornes.size())
            fusionnees.push_back(bornes.back());  // an odd run, left for the next round
        bornes = std::move(fusionnees);
    }
}

// Writes the listing to os, a block at a time: the rows, then the label
// table. The statements are the pieces of the text between tabs and line
// feeds, in the order of the records (a comment holds neither), up to END:
// each record takes the next piece, with its line.
class rangees {
public:
    rangees(std::ostream& os, std::string_view texte)
        : os_(os), bloc_(new char[2 * longueur_bloc]), taille_(2 * longueur_bloc), ecrit_(bloc_.get()), texte_(texte),
          fins_(texte)
    {
    }

    // The next `fois` statements, each with the columns c.
    void ecrit(const colonnes& c, int fois)
    {
        for (int k = 0; k < fois; ++k) {
            const std::size_t fin = fins_.apres(debut_);
            const char* const enonce = texte_.data() + std::min(debut_, texte_.size());
            const std::size_t longueur = fin - debut_;
            if (std::size_t(ecrit_ - bloc_.get()) >= longueur_bloc)
                vide();
            // The row as printf("%6u  %-4s  %-8s  %s\n") writes it, trailing
            // blanks removed.
            char* p = numeros_.ecrit(place(longueur + hors_texte), numero_);
            std::size_t utile = longueur;
            while (utile > 0 && enonce[utile - 1] == ' ')
                --utile;
            std::memcpy(p, c.texte, sizeof c.texte);
            if (utile == 0) {  // only the columns: their own blanks go too
                p += c.remplies;
                if (c.remplies == 0)
                    p -= 2;
            } else {
                p += sizeof c.texte;
                std::memcpy(p, enonce, utile);
                p += utile;
            }
            *p++ = '\n';
            ecrit_ = p;
            if (fin < texte_.size() && texte_[fin] == '\n')
                ++numero_;
            debut_ = fin + 1;
        }
    }

    // Room for n more characters, written at the pointer returned; the
    // end of what was written goes to a_ecrit. A row longer than the block
    // (a statement of thousands of characters) gets a block of its own.
    char* place(std::size_t n)
    {
        if (n > taille_ - std::size_t(ecrit_ - bloc_.get())) {
            vide();
            if (n > taille_) {
                taille_ = n;
                bloc_.reset(new char[taille_]);
                ecrit_ = bloc_.get();
            }
        }
        return ecrit_;
    }
    void a_ecrit(char* fin) { ecrit_ = fin; }

    void vide()
    {
        os_.write(bloc_.get(), ecrit_ - bloc_.get());
        ecrit_ = bloc_.get();
    }

private:
    // A row is at most 43 characters (a line number has at most 19 digits)
    // besides its statement's text.
    static constexpr std::size_t hors_texte = 43;
    static constexpr std::size_t longueur_bloc = std::size_t(1) << 16;

    std::ostream& os_;
    // Never filled in advance: only the pages that rows reach are touched.
    std::unique_ptr<char[]> bloc_;
    std::size_t taille_;
    char* ecrit_;
    const std::string_view texte_;
    fins_d_enonces fins_;
    std::size_t debut_ = 0;  // the next statement
    long numero_ = 1;
    numeros numeros_;
};

}  // namespace

void liste(std::ostream& os, std::string_view texte, const source_analysee& a)
{
    rangees r(os, texte);
    const resolution& resolue = a.resolue;
    std::size_t entree = 0;
    for (const enonce& e : a.enonces) {
        r.ecrit(colonnes_de(texte, a, entree), e.repetitions);
        ++entree;
    }
    if (a.fin_atteinte)
        r.ecrit(colonnes{}, 1);

    const std::vector<etiquette_definie>& etiquettes = resolue.etiquettes;
    std::vector<std::size_t> tri(etiquettes.size());
    for (std::size_t i = 0; i < tri.size(); ++i)
        tri[i] = i;
    const auto avant = [&etiquettes](std::size_t x, std::size_t y) {
        const etiquette_definie& ex = etiquettes[x];
        const etiquette_definie& ey = etiquettes[y];
        const std::uint32_t ax = ex.adresse & 0xFFFF, ay = ey.adresse & 0xFFFF;
        return ax != ay ? ax < ay : ex.nom < ey.nom;
    };
    trie_par_suites(tri, avant);
    const std::string_view titre = "\nEtiquettes :\n";
    r.a_ecrit(std::copy(titre.begin(), titre.end(), r.place(titre.size())));
    // Each row as printf("%-16s  $%04X  %5u  %6ld  %5d\n") writes it: the
    // name on 16 characters at least, then fewer than 64 more.
    for (const std::size_t i : tri) {
        const etiquette_definie& e = etiquettes[i];
        char* p = r.place(std::max<std::size_t>(e.nom.size(), 16) + 64);
        p = std::copy(e.nom.begin(), e.nom.end(), p);
        if (e.nom.size() < 16)
            p = std::fill_n(p, 16 - e.nom.size(), ' ');
        p = std::copy_n("  $", 3, p);
        p = ecrit_hex(p, e.adresse & 0xFFFF, 4);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, e.adresse & 0xFFFF, 5);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, static_cast<unsigned long>(a.enonces[std::size_t(e.entree)].place.ligne), 6);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, static_cast<unsigned long>(e.utilisations), 5);
        *p++ = '\n';
        r.a_ecrit(p);
    }
    r.vide();
}

std::string colonnes_listage(std::string_view texte, const source_analysee& a, std::size_t e)
{
    const colonnes c = colonnes_de(texte, a, e);
    return std::string(c.texte, c.remplies);
}
