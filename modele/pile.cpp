/*
 * Holds a parsed program as entries, turns its operand texts into numbers and encodes it as a
 * machine file. Records enter through push_back, which folds empty ones into runs; const_iterator
 * spreads the runs out again, while the passes over the program work on the entries directly. The
 * encoding reads operands back from their text, so replace must run first to put numbers in place
 * of labels, and controle_taille before put_machine, because the header keeps only 16 bits of the
 * length. Both replace and image_machine set pc.
 */
#include "modele/pile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "modele/resolution.h"
#include "util/Stringpp.h"
#include "util/list.h"

// ---------------------------------------------------------------- a line

pile_tpe_ligne::pile_tpe_ligne(int num_ligne, int tpe_ordre, int inst, const std::string& adresse)
    : internal_num_ligne(num_ligne), internal_tpe_ordre(tpe_ordre), internal_inst(inst),
      internal_adresse(adresse)
{
}

void pile_tpe_ligne::adresse(int v)
{
    // unslong2S's text, written in place.
    char chiffres[12];
    // An unsigned 32-bit number has at most 10 digits, so the buffer is large enough; to_chars
    // adds no terminator, hence the length taken from its end pointer.
    const char* const fin = std::to_chars(chiffres, chiffres + sizeof chiffres, static_cast<std::uint32_t>(v)).ptr;
    internal_adresse.resize(std::size_t(fin - chiffres));
    std::memcpy(internal_adresse.data(), chiffres, std::size_t(fin - chiffres));
}

int pile_tpe_ligne::adresse_binaire() const
{
    return valeur_operande(internal_adresse);
}

std::int32_t valeur_operande(std::string_view texte)
{
    // Stouhex, Stoubin and Stol of the text, without its copies: every
    // character counts, by its code, in unsigned 32-bit arithmetic.
    if (texte.empty())
        return 0;  // a missing operand counts as 0 everywhere
    // Unsigned, so that overflow wraps around instead of being undefined: "-5" gives 5, then
    // 4294967291, which the final cast returns as -5.
    std::uint32_t valeur = 0;
    switch (texte[0]) {
    case '$':
        // A stray character adds 0 but still shifts the digits before it: "$1G2" gives 0x102, that
        // is 258.
        for (const char c : texte.substr(1))
            valeur = 16u * valeur + std::uint32_t(std::max(valeur_hexa(c), 0));
        break;
    case '%':
        for (const unsigned char c : texte.substr(1))
            valeur = 2u * valeur + (std::uint32_t(c) - '0');
        break;
    case '-':
        for (const unsigned char c : texte.substr(1))
            valeur = 10u * valeur + (std::uint32_t(c) - '0');
        valeur = 0u - valeur;
        break;
    default:
        // Characters that are not digits count by their distance from '0': "1A" gives 10 + 17 =
        // 27.
        for (const unsigned char c : texte)
            valeur = 10u * valeur + (std::uint32_t(c) - '0');
        break;
    }
    return static_cast<std::int32_t>(valeur);
}

// Reads the same prefixes as valeur_operande, but in 64 bits and with a note of what is irregular,
// so that a check can compare the written value with the one kept.
nombre_lu lit_nombre(std::string_view texte)
{
    nombre_lu n;
    std::size_t i = 0;
    int base = 10;
    bool negatif = false;
    if (!texte.empty() && texte[0] == '$') {
        base = 16;
        n.base = "hexadecimal";
        i = 1;
    } else if (!texte.empty() && texte[0] == '%') {
        base = 2;
        n.base = "binaire";
        i = 1;
    } else if (!texte.empty() && texte[0] == '-') {
        negatif = true;
        i = 1;
    }
    unsigned long long valeur = 0;
    for (; i < texte.size(); ++i) {
        const char c = texte[i];
        const int hexa = valeur_hexa(c);
        // The digit's worth, as quarn counts it: 0 for a stray character of
        // a hexadecimal number, the distance from '0' otherwise.
        const int chiffre = base == 16 ? std::max(hexa, 0) : c - '0';
        // A letter such as 'A' passes valeur_hexa but is worth 17 here in base 10, so both tests
        // are needed; only the first intruder is kept.
        if ((hexa < 0 || chiffre >= base) && n.intrus == 0)
            n.intrus = c;
        // Tested before the multiplication: from 2^56 or less, one more digit stays near 2^60 at
        // most, so no bit is lost while enorme is false.
        if (valeur > (1ULL << 56))
            n.enorme = true;
        valeur = valeur * unsigned(base) + unsigned(chiffre);
    }
    // The mask changes nothing unless enorme is set; then it cuts the wrapped value to 62 bits,
    // which a long long can hold and negate.
    n.exacte = negatif ? -static_cast<long long>(valeur & ((1ULL << 62) - 1))
                       : static_cast<long long>(valeur & ((1ULL << 62) - 1));
    return n;
}

bool operator==(const pile_tpe_ligne& a, const pile_tpe_ligne& b)
{
    return a.internal_num_ligne == b.internal_num_ligne
           && a.internal_tpe_ordre == b.internal_tpe_ordre
           && a.internal_inst == b.internal_inst
           && a.internal_adresse == b.internal_adresse;
}

bool operator!=(const pile_tpe_ligne& a, const pile_tpe_ligne& b)
{
    return !(a == b);
}

std::ostream& operator<<(std::ostream& os, const pile_tpe_ligne& l)
{
    return os << "ligne " << l.internal_num_ligne << " TPE ORDRE:" << l.internal_tpe_ordre
              << " INST:" << l.internal_inst << " ADRESSE:" << l.internal_adresse << " ";
}

// ----------------------------------------------------------- the lines

const pile_tpe_ligne& pile_lignes::const_iterator::operator*() const
{
    // Past the first record of a run, the reference is to the iterator's own courant_: it changes
    // with the next dereference after a step and dies with the iterator.
    if (rang_ == 0)
        return entree_->ligne;
    courant_.internal_num_ligne = compteur_;
    return courant_;
}

pile_lignes::const_iterator& pile_lignes::const_iterator::operator++()
{
    if (rang_ + 1 < entree_->repetitions) {
        const std::int32_t mode = entree_->pas;
        // In a mixed run, bit mode + k is the step from record k to record k + 1: first counter 5
        // with bits 1, 0 gives 5, 6, 6.
        const int pas = mode == plus_un ? 1 : mode == egaux ? 0 : int(lignes_->pas_[std::size_t(mode) + std::size_t(rang_)]);
        compteur_ = (rang_ == 0 ? entree_->ligne.num_ligne() : compteur_) + pas;
        ++rang_;
    } else {
        ++entree_;
        rang_ = 0;
    }
    return *this;
}

// Counts the record and, when it is empty, stores it too. True means that nothing is left to push,
// even if ajoute_vide had to start a new entry.
bool pile_lignes::prolonge(const pile_tpe_ligne& ligne)
{
    if (ligne.tpe_ordre() == LIGNE_COMMENTAIRE && ligne.inst() == 2 && ligne.internal_adresse.empty())
    {
        ajoute_vide(ligne.num_ligne());
        return true;
    }
    ++taille_;
    // Ends the run, so that empty lines after this record start a new entry and the order of the
    // source is kept.
    suite_ = nullptr;
    return false;
}

// Called before the new record is counted in repetitions. Counters 5, 6, 7 followed by 7 first
// write the bits 1, 1 for the steps so far, then 0. A run's bits stay contiguous in pas_ because
// only the run at the end can grow.
void pile_lignes::melange(entree& suite, int pas)
{
    if (suite.pas < 0) {
        const bool uniforme = suite.pas == plus_un;
        suite.pas = std::int32_t(pas_.size());
        pas_.insert(pas_.end(), std::size_t(suite.repetitions - 1), uniforme);
    }
    pas_.push_back(pas == 1);
}

bool pile_lignes::push_back(const pile_tpe_ligne& ligne)
{
    // The number of entries tells whether one was added, which the result of prolonge does not.
    const std::size_t avant = entrees_.size();
    if (!prolonge(ligne))
        entrees_.push_back({ligne, 1});
    return entrees_.size() > avant;
}

bool pile_lignes::push_back(pile_tpe_ligne&& ligne)
{
    const std::size_t avant = entrees_.size();
    // prolonge only reads the record, so it is still whole when it is moved below.
    if (!prolonge(ligne))
        entrees_.push_back({std::move(ligne), 1});
    return entrees_.size() > avant;
}

// Walks from the first entry on each call; for a series of increasing ranks, entrees_par_rang
// keeps its place instead.
long pile_lignes::entree_de(long enonce) const
{
    return entree_de_rang(entrees_, enonce);
}

bool operator==(const pile_lignes& a, const pile_lignes& b)
{
    // Compares the records spread out, not the entries, since equal runs may keep their bits at
    // different places in pas_. The sizes come first: std::equal does not check the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// ---------------------------------------------------------- the program

pile_tpen_fichier::pile_tpen_fichier(const std::list<pile_tpe_ligne>& lignes) : pc(0)
{
    sequence(lignes);
}

void pile_tpen_fichier::sequence(const std::list<pile_tpe_ligne>& lignes)
{
    internal_sequence.clear();
    for (const pile_tpe_ligne& l : lignes)
        internal_sequence.push_back(l);
}

pile_tpen_fichier::pile_tpen_fichier(pile_lignes&& lignes)
    : pc(0), internal_sequence(std::move(lignes))
{
}

pile_tpen_fichier::pile_tpen_fichier(const pile_tpen_fichier& autre)
    : pc(0), internal_sequence(autre.internal_sequence)
{
}

bool operator==(const pile_tpen_fichier& a, const pile_tpen_fichier& b)
{
    return a.internal_sequence == b.internal_sequence;
}

bool operator!=(const pile_tpen_fichier& a, const pile_tpen_fichier& b)
{
    return !(a == b);
}

std::ostream& operator<<(std::ostream& os, const pile_tpen_fichier& p)
{
    return os << "compteur programme: " << p.pc << std::endl << p.sequence() << std::endl;
}

int correspondance_etiquette(const std::string& adr_chaine, std::list<std::string> lc,
                             std::list<int> lv)
{
    int resultat = -1;
    auto valeur = lv.begin();
    // Goes on after a match, so that a later duplicate wins: "a:", "b:", "a:" with 3, 7, 9 gives 9
    // for "a:". Stops at the end of the shorter list.
    for (auto etiquette = lc.begin(); etiquette != lc.end() && valeur != lv.end();
         ++etiquette, ++valeur)
        if (*etiquette == adr_chaine)
            resultat = *valeur;
    return resultat;
}

void pile_tpen_fichier::replace(rapporteur& rapport)
{
    // All labels are resolved before any operand is rewritten; etiquette_de is indexed by entry,
    // not by record, so entree goes up once per run. A negative index leaves the operand's text
    // alone.
    const resolution r = resout(internal_sequence, rapport);
    // Label operands become numbers; number operands stay as written.
    long entree = 0;
    for (pile_lignes::entree& e : internal_sequence.entrees()) {
        pile_tpe_ligne& l = e.ligne;
        if (l.tpe_ordre() == LIGNE_INSTRUCTION && l.adresse_est_etiquette() && r.etiquette_de[std::size_t(entree)] >= 0)
            l.adresse(static_cast<int>(valeur_encodee(e, entree, r, {})));
        ++entree;
    }
    pc = static_cast<int>(r.fin);
}

bool pile_tpen_fichier::controle_taille(rapporteur& rapport) const
{
    const long de_trop = instruction_de_trop(internal_sequence.entrees());
    if (de_trop < 0)
        return true;
    // de_trop is the index of an entry, whereas the diagnostic wants the rank of a record: each
    // run before it counts for all its repetitions.
    long rang = 0;
    for (long e = 0; e < de_trop; ++e)
        rang += internal_sequence.entrees()[std::size_t(e)].repetitions;
    diagnostic d(probleme::programme_trop_long);
    // The counter was taken after the line's end, hence one less.
    d.ligne = internal_sequence.entrees()[std::size_t(de_trop)].ligne.num_ligne() - 1;
    d.enonce = rang;
    rapport.signale(d);
    return false;
}

// inst must be a valid index of jeu_instructions: nothing checks it here. BEQZ with -5 gives 14 FF
// FB in hexadecimal; PUSHI with 300 keeps only the low byte, 01 2C. Bytes past the returned count
// are left untouched.
int code_instruction(int inst, std::uint32_t v, unsigned char octets[3])
{
    const pile_instruction& instruction = jeu_instructions[std::size_t(inst)];
    octets[0] = static_cast<unsigned char>(instruction.code);
    switch (instruction.operande) {
    case operande_codee::octet:
        octets[1] = static_cast<unsigned char>(v & 0xFF);
        return 2;
    case operande_codee::mot:
        octets[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        octets[2] = static_cast<unsigned char>(v & 0xFF);
        return 3;
    case operande_codee::aucune:
        break;
    }
    return 1;
}

// To be called once the code is in place, since the length is the size of image, header included:
// 260 bytes give 01 04.
void entete_machine(std::string& image, std::uint32_t base)
{
    const std::size_t longueur = image.size();
    image[0] = static_cast<char>((longueur >> 8) & 0xFF);
    image[1] = static_cast<char>(longueur & 0xFF);
    image[2] = static_cast<char>((base >> 8) & 0xFF);
    image[3] = static_cast<char>(base & 0xFF);
}

// Expects operands that are already numbers: a label left in place would be read as decimal,
// character by character.
std::string pile_tpen_fichier::image_machine(int* base)
{
    std::uint32_t b = 0;
    std::string image = fichier_machine_de(
        internal_sequence.entrees(), {},
        [](long, const pile_lignes::entree& e, unsigned char* octets) {
            return code_instruction(e.ligne.inst(), static_cast<std::uint32_t>(e.ligne.adresse_binaire()), octets);
        },
        &b);
    // The counter is left at the last ORG's operand, as the encoding leaves it.
    pc = 0;
    // A later ORG replaces an earlier one, and without any ORG pc stays 0; base comes from the
    // encoding instead, so the two can differ.
    for (const pile_lignes::entree& e : internal_sequence.entrees())
        if (e.ligne.tpe_ordre() == LIGNE_DIRECTIVE && e.ligne.inst() == DIRECTIVE_ORG)
            pc = e.ligne.adresse_binaire();
    if (base != nullptr)
        *base = static_cast<int>(b);
    return image;
}

void pile_tpen_fichier::put_machine(std::ostream& f, std::ostream& rapport)
{
    int base = 0;
    const std::string image = image_machine(&base);
    for (const pile_lignes::entree& e : internal_sequence.entrees())
        if (e.ligne.tpe_ordre() == LIGNE_DIRECTIVE && e.ligne.inst() != DIRECTIVE_ORG)
            rapport << "directive inconnue a la ligne " << e.ligne.num_ligne();
    // The base address is shown as its high and low bytes in decimal: 258 is written "1,2".
    rapport << "adresse de base: " << (base >> 8) << "," << (base & 0xFF) << std::endl;
    rapport << "longueur fichier: " << image.size() << std::endl;
    f.write(image.data(), std::streamsize(image.size()));
}
