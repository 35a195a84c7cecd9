#include "modele/listage.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The operand as the machine file holds it: a number as written, or a
// label's address, or for a relative instruction its distance from the
// instruction's first byte (pc), as label resolution gives them.
std::uint32_t valeur(const pile_tpe_ligne& l, std::size_t entree, std::uint32_t pc, const verification& v)
{
    if (!l.adresse_est_etiquette())
        return static_cast<std::uint32_t>(l.adresse_binaire());
    // (Found: the source checked without error.)
    return valeur_etiquette(jeu_instructions[std::size_t(l.inst())], v.adresses_operandes[entree], pc);
}

void pose_octets(colonnes& c, const pile_tpe_ligne& l, std::size_t entree, std::uint32_t pc, const verification& v)
{
    unsigned char code[3];
    const int n = code_instruction(l.inst(), valeur(l, entree, pc, v), code);
    char* p = c.texte + colonne_octets;
    for (int i = 0; i < n; ++i, p += 3)
        ecrit_hex(p, code[i], 2);
    if (n > 0)
        c.remplies = std::size_t(p - 1 - c.texte);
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
// same), and adding one to its text costs less than writing it afresh (a
// large source has hundreds of thousands of rows). Up to eight digits, the
// text lives in one word, units in the low byte and blanks above: added to
// and written out without a trip through memory, where reading a text
// whose last digit was just written waits for that write.
class numeros {
public:
    // Writes line n and the two blanks after it at p, touching at most 21
    // characters; returns the end.
    char* ecrit(char* p, long n)
    {
        if (n != n_ && (n != n_ + 1 || chiffres_ > 8 || !plus_un()))
            pose(n);
        n_ = n;
        if (chiffres_ > 8) {  // past 99999999 lines
            p = a_droite(p, static_cast<unsigned long>(n), 6);
            *p++ = ' ';
            *p++ = ' ';
            return p;
        }
        // The digits in the order they are written, right-aligned on six
        // characters or more, then blanks.
        const int largeur = std::max(chiffres_, 6);
        std::uint64_t mot = __builtin_bswap64(texte_) >> (8 * (8 - largeur));
        if (largeur < 8)
            mot |= blancs << (8 * largeur);
        for (int i = 0; i < 8; ++i)
            p[i] = char(mot >> (8 * i));
        p[8] = ' ';
        p[9] = ' ';
        return p + largeur + 2;
    }

private:
    static constexpr std::uint64_t blancs = 0x2020202020202020;

    // Adds one to the text; false when it has eight digits already.
    bool plus_un()
    {
        const std::uint64_t neufs = texte_ ^ 0x3939393939393939;  // a '9' becomes 0
        const int n = neufs == 0 ? 8 : __builtin_ctzll(neufs) / 8;
        if (n == 8)
            return false;
        const std::uint64_t bas = n == 0 ? 0 : ~std::uint64_t(0) >> (64 - 8 * n);  // the nines
        texte_ = (texte_ & ~bas) | (0x3030303030303030 & bas);
        const bool nouveau_chiffre = ((texte_ >> (8 * n)) & 0xFF) == ' ';
        texte_ += std::uint64_t(nouveau_chiffre ? '1' - ' ' : 1) << (8 * n);
        if (nouveau_chiffre)
            chiffres_ = n + 1;
        return true;
    }

    void pose(long n)
    {
        texte_ = blancs;
        chiffres_ = 0;
        for (auto v = static_cast<unsigned long>(n); v != 0 && chiffres_ <= 8; v /= 10, ++chiffres_)
            if (chiffres_ < 8)
                texte_ = (texte_ & ~(std::uint64_t(0xFF) << (8 * chiffres_)))
                         | (std::uint64_t('0' + v % 10) << (8 * chiffres_));
    }

    std::uint64_t texte_ = blancs;
    int chiffres_ = 0;
    long n_ = 0;
};

// The ends of the statements of a text, its tabs and line feeds, found 64
// characters at a time, one bit per character: the end of a short
// statement is then a bit scan, where a loop over the characters would
// end at a place the processor cannot foresee, row after row.
class fins_d_enonces {
public:
    explicit fins_d_enonces(std::string_view texte) : texte_(texte) {}

    // The first tab or line feed at or after i, or the text's size (i
    // itself when past it); i only moves on from one call to the next.
    std::size_t apres(std::size_t i)
    {
        if (i >= texte_.size())
            return i;
        for (;;) {
            const std::size_t bloc = i & ~std::size_t(63);
            if (bloc != bloc_)
                charge(bloc);
            if (const std::uint64_t reste = masque_ >> (i - bloc))
                return i + std::size_t(__builtin_ctzll(reste));
            i = bloc + 64;
            if (i >= texte_.size())
                return texte_.size();
        }
    }

private:
    void charge(std::size_t bloc)
    {
        bloc_ = bloc;
        masque_ = 0;
        const char* const p = texte_.data() + bloc;
        const std::size_t n = std::min<std::size_t>(64, texte_.size() - bloc);
#if defined(__SSE2__)
        if (n == 64) {
            const __m128i tabulation = _mm_set1_epi8('\t');
            const __m128i saut = _mm_set1_epi8('\n');
            for (int k = 0; k < 4; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
                const auto bits = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tabulation),
                                                                          _mm_cmpeq_epi8(v, saut))));
                masque_ |= std::uint64_t(bits) << (16 * k);
            }
            return;
        }
#endif
        for (std::size_t k = 0; k < n; ++k)
            masque_ |= std::uint64_t(p[k] == '\t' || p[k] == '\n') << k;
    }

    std::string_view texte_;
    std::size_t bloc_ = std::size_t(-1);  // the first character of the block in masque_
    std::uint64_t masque_ = 0;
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

// Writes the rows to os, a block at a time. The statements are the pieces
// of the text between tabs and line feeds, in the order of the records (a
// comment holds neither), up to END: each record takes the next piece,
// with its line.
class rangees {
public:
    rangees(std::ostream& os, std::string_view texte)
        : os_(os), bloc_(2 * longueur_bloc, '\0'), ecrit_(bloc_.data()), texte_(texte), fins_(texte)
    {
    }

    // The line of the next statement.
    long ligne() const { return numero_; }

    // The next `fois` statements, each with the columns c.
    void ecrit(const colonnes& c, int fois)
    {
        for (int k = 0; k < fois; ++k) {
            const std::size_t fin = fins_.apres(debut_);
            const char* const enonce = texte_.data() + std::min(debut_, texte_.size());
            const std::size_t longueur = fin - debut_;
            if (std::size_t(ecrit_ - bloc_.data()) >= longueur_bloc)
                vide();
            if (longueur + hors_texte > bloc_.size() - std::size_t(ecrit_ - bloc_.data())) {
                vide();  // a statement longer than the room left
                bloc_.resize(longueur + hors_texte);
                ecrit_ = bloc_.data();
            }
            // The row as printf("%6u  %-4s  %-8s  %s\n") writes it, trailing
            // blanks removed.
            char* p = numeros_.ecrit(ecrit_, numero_);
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

    void vide()
    {
        os_.write(bloc_.data(), ecrit_ - bloc_.data());
        ecrit_ = bloc_.data();
    }

private:
    // A row is at most 43 characters (a line number has at most 19 digits)
    // and its statement's text; a longer statement gets a block of its own.
    static constexpr std::size_t hors_texte = 43;
    static constexpr std::size_t longueur_bloc = std::size_t(1) << 16;

    std::ostream& os_;
    std::string bloc_;
    char* ecrit_;
    const std::string_view texte_;
    fins_d_enonces fins_;
    std::size_t debut_ = 0;  // the next statement
    long numero_ = 1;
    numeros numeros_;
};

}  // namespace

void liste(std::ostream& os, std::string_view texte, const verification& v)
{
    rangees r(os, texte);
    std::vector<long> ligne_entree;  // the line of each entry's first record
    ligne_entree.reserve(v.adresses.size());
    std::size_t entree = 0;
    for (const pile_lignes::entree& e : v.analyse.programme->lignes().entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        const std::uint32_t pc = v.adresses[entree];
        colonnes c;
        switch (l.tpe_ordre()) {
        case LIGNE_INSTRUCTION:
            pose_adresse(c, pc);
            pose_octets(c, l, entree, pc, v);
            break;
        case LIGNE_DIRECTIVE:
            pose_adresse(c, std::uint32_t(l.adresse_binaire()));
            break;
        case LIGNE_ETIQUETTE:
            pose_adresse(c, pc);
            break;
        default:
            break;
        }
        ligne_entree.push_back(r.ligne());
        r.ecrit(c, e.repetitions);
        ++entree;
    }
    if (v.analyse.fin_atteinte)
        r.ecrit(colonnes{}, 1);
    r.vide();

    std::string sortie = "\nEtiquettes :\n";
    std::vector<std::size_t> tri(v.etiquettes.size());
    for (std::size_t i = 0; i < tri.size(); ++i)
        tri[i] = i;
    const auto avant = [&v](std::size_t a, std::size_t b) {
        const etiquette_definie& x = v.etiquettes[a];
        const etiquette_definie& y = v.etiquettes[b];
        const std::uint32_t ax = x.adresse & 0xFFFF, ay = y.adresse & 0xFFFF;
        return ax != ay ? ax < ay : x.nom < y.nom;
    };
    trie_par_suites(tri, avant);
    // Each row as printf("%-16s  $%04X  %5u  %6ld  %5d\n") writes it.
    for (const std::size_t i : tri) {
        const etiquette_definie& e = v.etiquettes[i];
        char rangee[96];
        char* p = std::copy_n("  $", 3, rangee);
        p = ecrit_hex(p, e.adresse & 0xFFFF, 4);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, e.adresse & 0xFFFF, 5);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, static_cast<unsigned long>(ligne_entree[std::size_t(e.entree)]), 6);
        *p++ = ' ';
        *p++ = ' ';
        p = a_droite(p, static_cast<unsigned long>(e.utilisations), 5);
        *p++ = '\n';
        sortie += e.nom;
        if (e.nom.size() < 16)
            sortie.append(16 - e.nom.size(), ' ');
        sortie.append(rangee, p);
    }
    os.write(sortie.data(), std::streamsize(sortie.size()));
}
