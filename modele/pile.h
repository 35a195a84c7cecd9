// The program model of the assembler: one record per source line, the
// instruction set, the assembled program with its label resolution, and the
// memory image from which the machine file is written.
//
// The instruction set is the one table below; sizes, mnemonics and operand
// encodings are read from it everywhere. Operand texts stay strings from the
// parse until encoding: a text ending in ":" is a label reference, anything
// else a number ("$" hexadecimal, "%" binary, decimal with an optional "-").
// Values are 32-bit and wrap around until the encoder keeps 8 or 16 bits.
#ifndef MODELE_PILE_H
#define MODELE_PILE_H

#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modele/diagnostic.h"

// Kinds of source line (pile_tpe_ligne::tpe_ordre).
constexpr int LIGNE_INSTRUCTION = 0;
constexpr int LIGNE_DIRECTIVE = 1;
constexpr int LIGNE_COMMENTAIRE = 2;  // an empty or comment-only line
constexpr int LIGNE_ETIQUETTE = 3;

// The only directive.
constexpr int DIRECTIVE_ORG = 0;

// How an instruction's operand is encoded after its opcode byte.
enum class operande_codee { aucune, octet, mot };

struct pile_instruction {
    const char* mnemonique;
    int code;                 // also the opcode byte
    int taille;               // bytes in the memory image
    operande_codee operande;
    bool relative;            // a label operand gives a distance, not an address
};

inline constexpr std::array<pile_instruction, 28> jeu_instructions{{
    {"PUSH", 0, 3, operande_codee::mot, false},
    {"PUSHI", 1, 2, operande_codee::octet, false},
    {"POP", 2, 3, operande_codee::mot, false},
    {"DUP", 3, 1, operande_codee::aucune, false},
    {"SWAP", 4, 1, operande_codee::aucune, false},
    {"DROP", 5, 1, operande_codee::aucune, false},
    {"OVER", 6, 1, operande_codee::aucune, false},
    {"ROLL", 7, 1, operande_codee::aucune, false},
    {"ADD", 8, 1, operande_codee::aucune, false},
    {"SUB", 9, 1, operande_codee::aucune, false},
    {"NEG", 10, 1, operande_codee::aucune, false},
    {"MULT", 11, 1, operande_codee::aucune, false},
    {"CMP", 12, 1, operande_codee::aucune, false},
    {"AND", 13, 1, operande_codee::aucune, false},
    {"OR", 14, 1, operande_codee::aucune, false},
    {"XOR", 15, 1, operande_codee::aucune, false},
    {"NOT", 16, 1, operande_codee::aucune, false},
    {"ASR", 17, 1, operande_codee::aucune, false},
    {"LSR", 18, 1, operande_codee::aucune, false},
    {"LSL", 19, 1, operande_codee::aucune, false},
    {"BEQZ", 20, 3, operande_codee::mot, true},
    {"BNEZ", 21, 3, operande_codee::mot, true},
    {"BLTZ", 22, 3, operande_codee::mot, true},
    {"BGEZ", 23, 3, operande_codee::mot, true},
    {"BC", 24, 3, operande_codee::mot, true},
    {"BNC", 25, 3, operande_codee::mot, true},
    {"BT", 26, 3, operande_codee::mot, true},
    // NOP encodes no operand, but a label given to it is taken as a
    // distance, like the branches that precede it.
    {"NOP", 27, 1, operande_codee::aucune, true},
}};

// The keywords of the language in capitals: the mnemonics in the order of
// their codes, then ORG and END. The scanner reads each all in capitals or
// all in lower case.
inline constexpr std::array<const char*, jeu_instructions.size() + 2> mots_cles_du_langage = [] {
    std::array<const char*, jeu_instructions.size() + 2> mots{};
    for (std::size_t i = 0; i < jeu_instructions.size(); ++i)
        mots[i] = jeu_instructions[i].mnemonique;
    mots[jeu_instructions.size()] = "ORG";
    mots[jeu_instructions.size() + 1] = "END";
    return mots;
}();

// Size in bytes of each instruction, indexed by its code.
inline constexpr std::array<int, 28> internal_taille_inst = [] {
    std::array<int, 28> tailles{};
    for (const pile_instruction& i : jeu_instructions)
        tailles[std::size_t(i.code)] = i.taille;
    return tailles;
}();

// The largest program the machine file can hold: its length field has 16
// bits and counts the 4-byte header.
constexpr unsigned int longueur_fichier_max = 65535;

// One source line as the grammar builds it.
class pile_tpe_ligne {
public:
    pile_tpe_ligne(int num_ligne, int tpe_ordre, int inst, const std::string& adresse);

    // The line counter just after the line's end token: for a line ended by
    // a line feed, its 1-based number plus one.
    int num_ligne() const { return internal_num_ligne; }
    int tpe_ordre() const { return internal_tpe_ordre; }
    int inst() const { return internal_inst; }
    const std::string& adresse() const { return internal_adresse; }

    void tpe_ordre(int t) { internal_tpe_ordre = t; }
    void inst(int i) { internal_inst = i; }
    void adresse(const std::string& a) { internal_adresse = a; }
    // Stores the decimal text of v read as an unsigned 32-bit number
    // (-5 becomes 4294967291), which adresse_binaire() reads back as v.
    void adresse(int v);

    // 1 when the operand is a label reference (its last character is ":").
    int adresse_est_etiquette() const { return !internal_adresse.empty() && internal_adresse.back() == ':'; }
    // The number value of the operand; an empty operand counts as 0.
    int adresse_binaire() const;

    friend bool operator==(const pile_tpe_ligne& a, const pile_tpe_ligne& b);
    friend std::ostream& operator<<(std::ostream& os, const pile_tpe_ligne& l);
    friend class pile_lignes;  // it numbers the records of a run

private:
    int internal_num_ligne;
    int internal_tpe_ordre;
    int internal_inst;
    std::string internal_adresse;
};

bool operator!=(const pile_tpe_ligne& a, const pile_tpe_ligne& b);

// The lines of a program as the parser collects them and the program holds
// them. Most lines of a commented source are empty or comment-only and
// carry nothing but their counter: consecutive ones are held as a single
// run, whose counters go up by one (a line feed) or stay (a tab) from one
// record to the next: by the same step all along, or, once they mix, one
// bit each. Every other record is held whole, in a deque (a list node per
// record would add two pointers and an allocation to each). Going through
// the lines gives every record in order, the runs spread out again.
class pile_lignes {
public:
    // How a run's counters go from one record to the next: all up by one,
    // all the same, or, from a rank of pas_ on, one bit per step.
    static constexpr std::int32_t plus_un = -1;
    static constexpr std::int32_t egaux = -2;

    // A record, or the first of a run of `repetitions` empty records.
    struct entree {
        pile_tpe_ligne ligne;
        int repetitions;
        std::int32_t pas = plus_un;
    };

    pile_lignes() = default;
    pile_lignes(const pile_lignes& autre)
        : entrees_(autre.entrees_), pas_(autre.pas_), taille_(autre.taille_), suite_(autre.suite_),
          dernier_(autre.dernier_)
    {
        raccroche();
    }
    pile_lignes(pile_lignes&& autre) noexcept
        : entrees_(std::move(autre.entrees_)), pas_(std::move(autre.pas_)), taille_(autre.taille_),
          suite_(autre.suite_), dernier_(autre.dernier_)
    {
        raccroche();
        autre.clear();
    }
    pile_lignes& operator=(pile_lignes autre) noexcept
    {
        entrees_.swap(autre.entrees_);
        pas_.swap(autre.pas_);
        taille_ = autre.taille_;
        suite_ = autre.suite_;
        dernier_ = autre.dernier_;
        raccroche();
        return *this;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = pile_tpe_ligne;
        using difference_type = std::ptrdiff_t;
        using pointer = const pile_tpe_ligne*;
        using reference = const pile_tpe_ligne&;

        const_iterator(const pile_lignes* lignes, std::deque<entree>::const_iterator e)
            : lignes_(lignes), entree_(e)
        {
        }
        reference operator*() const;
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator avant = *this;
            ++*this;
            return avant;
        }
        bool operator==(const const_iterator& autre) const
        {
            return entree_ == autre.entree_ && rang_ == autre.rang_;
        }
        bool operator!=(const const_iterator& autre) const { return !(*this == autre); }

    private:
        const pile_lignes* lignes_;
        std::deque<entree>::const_iterator entree_;
        int rang_ = 0;        // within a run
        int compteur_ = 0;    // the counter of that record, past the first
        mutable pile_tpe_ligne courant_{0, LIGNE_COMMENTAIRE, 2, ""};  // a record of a run
    };

    // Each returns true when the record starts a new entry, false when it
    // extends the run at the end.
    bool push_back(const pile_tpe_ligne& ligne);
    bool push_back(pile_tpe_ligne&& ligne);
    // Adds an empty or comment-only line: the same as pushing its record.
    bool ajoute_vide(int num_ligne)
    {
        ++taille_;
        const int pas = num_ligne - dernier_;
        if (suite_ != nullptr && (pas == 0 || pas == 1)) {
            entree& suite = *suite_;
            const std::int32_t uniforme = pas == 1 ? plus_un : egaux;
            if (suite.repetitions == 1)
                suite.pas = uniforme;
            else if (suite.pas != uniforme)
                melange(suite, pas);
            ++suite.repetitions;
            dernier_ = num_ligne;
            return false;
        }
        entrees_.push_back({pile_tpe_ligne(num_ligne, LIGNE_COMMENTAIRE, 2, std::string()), 1});
        suite_ = &entrees_.back();  // a deque's elements stay in place
        dernier_ = num_ligne;
        return true;
    }
    void clear()
    {
        entrees_.clear();
        pas_.clear();
        taille_ = 0;
        suite_ = nullptr;
    }
    std::size_t size() const { return taille_; }
    bool empty() const { return taille_ == 0; }
    const_iterator begin() const { return {this, entrees_.begin()}; }
    const_iterator end() const { return {this, entrees_.end()}; }

    // The records and runs as they are held; a run counts for
    // `repetitions` records.
    std::deque<entree>& entrees() { return entrees_; }
    const std::deque<entree>& entrees() const { return entrees_; }
    // The entry that holds the record of rank enonce.
    long entree_de(long enonce) const;

private:
    // True when ligne extends the run at the end.
    bool prolonge(const pile_tpe_ligne& ligne);
    // A step of a run whose steps mix: its steps so far become bits first.
    void melange(entree& suite, int pas);
    // After a copy or a move, the run at the end is the copy's own.
    void raccroche() { suite_ = suite_ != nullptr ? &entrees_.back() : nullptr; }

    std::deque<entree> entrees_;
    std::vector<bool> pas_;  // the steps of the runs that mix: 1 when the counter goes up
    std::size_t taille_ = 0;
    entree* suite_ = nullptr;  // the run at the end, which may grow
    int dernier_ = 0;          // the counter of its last record
};

bool operator==(const pile_lignes& a, const pile_lignes& b);

// An entry of the lines as the pass over a program reads it (resolution.h),
// like the analysis' statements (enonces.h).
inline int genre(const pile_lignes::entree& e) { return e.ligne.tpe_ordre(); }
inline int inst(const pile_lignes::entree& e) { return e.ligne.inst(); }
inline int num_ligne(const pile_lignes::entree& e) { return e.ligne.num_ligne(); }
inline long repetitions(const pile_lignes::entree& e) { return e.repetitions; }
inline std::string_view operande(const pile_lignes::entree& e, std::string_view) { return e.ligne.adresse(); }

// The entries of lignes (quarn's records or the analysis' statements) that
// hold records of ranks asked in increasing order, the runs of empty
// records spread out: each found from where the last one was, so that a
// series of ranks costs one walk in all.
template <class Lignes>
class entrees_par_rang {
public:
    explicit entrees_par_rang(const Lignes& lignes) : lignes_(&lignes) {}

    // The entry that holds the record of rank rang (no lower than the last
    // asked for); -1 past the last.
    long entree(long rang)
    {
        const long n = long(lignes_->size());
        while (entree_ < n && debut_ + repetitions((*lignes_)[std::size_t(entree_)]) <= rang)
            debut_ += repetitions((*lignes_)[std::size_t(entree_++)]);
        return entree_ < n ? entree_ : -1;
    }

private:
    const Lignes* lignes_;
    long entree_ = 0;
    long debut_ = 0;  // the rank of entree_'s first record
};

// The entry of lignes that holds the record of rank rang; -1 past the last.
template <class Lignes>
long entree_de_rang(const Lignes& lignes, long rang)
{
    return entrees_par_rang<Lignes>(lignes).entree(rang);
}

// The assembled program: its lines in source order and a location counter.
class pile_tpen_fichier {
public:
    explicit pile_tpen_fichier(const std::list<pile_tpe_ligne>& lignes);
    explicit pile_tpen_fichier(pile_lignes&& lignes);
    // A copy starts its location counter at 0; an assignment copies it.
    pile_tpen_fichier(const pile_tpen_fichier& autre);
    pile_tpen_fichier& operator=(const pile_tpen_fichier& autre) = default;

    std::list<pile_tpe_ligne> sequence() const
    {
        return std::list<pile_tpe_ligne>(internal_sequence.begin(), internal_sequence.end());
    }
    void sequence(const std::list<pile_tpe_ligne>& lignes);

    // Gives every label an address and rewrites each label operand into a
    // number: absolute addresses, or distances for the relative
    // instructions (resolution.h). Reports every label defined again and
    // every label operand that no definition gives, until rapport asks to
    // stop; the first definition of a label is the one that counts, and a
    // missing label's operand is left as it is.
    void replace(rapporteur& rapport);
    // Reports the first instruction that does not fit when the machine
    // file would exceed 65535 bytes; true when the program fits.
    bool controle_taille(rapporteur& rapport) const;
    // Encodes the instructions behind the 4-byte header and writes the
    // machine file to f; writes the base address and the length to
    // rapport, as two lines. The program must fit (controle_taille).
    void put_machine(std::ostream& f, std::ostream& rapport);
    // The same encoding without a report: the machine file's bytes. base,
    // when given, receives the location counter at the first instruction.
    std::string image_machine(int* base = nullptr);

    const pile_lignes& lignes() const { return internal_sequence; }

    friend bool operator==(const pile_tpen_fichier& a, const pile_tpen_fichier& b);
    friend std::ostream& operator<<(std::ostream& os, const pile_tpen_fichier& p);

private:
    int pc;  // the address of the next instruction
    pile_lignes internal_sequence;
};

bool operator!=(const pile_tpen_fichier& a, const pile_tpen_fichier& b);



// The number value of an operand text as quarn reads it ("$" hexadecimal,
// "%" binary, decimal with an optional "-"; any character counts by its
// code, 32 bits, wrapping around); the empty text gives 0.
// (As Stouhex, Stoubin and Stol give it.)
std::int32_t valeur_operande(std::string_view texte);

// A number operand as it is written, for the checks: its base, the first
// character that is not a digit of that base, and its exact value before
// quarn keeps 32 bits of it (valeur_operande gives those).
struct nombre_lu {
    const char* base = "decimal";  // "decimal", "hexadecimal" or "binaire"
    char intrus = 0;       // the first character that is not a digit of the base, or 0
    bool enorme = false;   // beyond what 64 bits hold
    long long exacte = 0;  // the value, sign included
};
nombre_lu lit_nombre(std::string_view texte);

// The bytes of one instruction with operand value v, as the machine file
// holds them: the opcode, then 8 or 16 bits of v (big-endian) or nothing.
// Returns how many bytes were written to octets (1 to 3).
int code_instruction(int inst, std::uint32_t v, unsigned char octets[3]);

// Puts the 4-byte header in front of a machine file: its length, then the
// base address, big-endian; image holds 4 bytes for it, then the code.
void entete_machine(std::string& image, std::uint32_t base);


// The address of the last label of lc equal to adr_chaine, taken from lv at
// the same position; -1 when none is.
int correspondance_etiquette(const std::string& adr_chaine, std::list<std::string> lc,
                             std::list<int> lv);



#endif
