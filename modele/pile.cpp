#include "modele/pile.h"

#include <algorithm>
#include <iostream>
#include <unordered_map>
#include <utility>

#include "util/Stringpp.h"
#include "util/list.h"

signed char fichier[65536];

// ---------------------------------------------------------------- a line

pile_tpe_ligne::pile_tpe_ligne(int num_ligne, int tpe_ordre, int inst, const std::string& adresse)
    : internal_num_ligne(num_ligne), internal_tpe_ordre(tpe_ordre), internal_inst(inst),
      internal_adresse(adresse)
{
}

void pile_tpe_ligne::adresse(int v)
{
    internal_adresse = unslong2S(static_cast<std::uint32_t>(v));
}

int pile_tpe_ligne::adresse_est_etiquette() const
{
    return !internal_adresse.empty() && internal_adresse.back() == ':';
}

int pile_tpe_ligne::adresse_binaire() const
{
    return valeur_operande(internal_adresse);
}

std::int32_t valeur_operande(const std::string& texte)
{
    if (texte.empty())
        return 0;  // a missing operand counts as 0 everywhere
    switch (texte[0]) {
    case '$':
        return static_cast<std::int32_t>(Stouhex(texte.substr(1)));
    case '%':
        return static_cast<std::int32_t>(Stoubin(texte.substr(1)));
    default:
        return Stol(texte);
    }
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
    if (rang_ == 0)
        return entree_->ligne;
    courant_.internal_num_ligne = entree_->ligne.internal_num_ligne + rang_;
    return courant_;
}

pile_lignes::const_iterator& pile_lignes::const_iterator::operator++()
{
    if (++rang_ == entree_->repetitions) {
        ++entree_;
        rang_ = 0;
    }
    return *this;
}

bool pile_lignes::prolonge(const pile_tpe_ligne& ligne)
{
    if (ligne.tpe_ordre() == LIGNE_COMMENTAIRE && ligne.inst() == 2 && ligne.internal_adresse.empty()) {
        ajoute_vide(ligne.num_ligne());
        return true;
    }
    ++taille_;
    suite_ = pas_de_suite;
    return false;
}

bool pile_lignes::push_back(const pile_tpe_ligne& ligne)
{
    const std::size_t avant = entrees_.size();
    if (!prolonge(ligne))
        entrees_.push_back({ligne, 1});
    return entrees_.size() > avant;
}

bool pile_lignes::push_back(pile_tpe_ligne&& ligne)
{
    const std::size_t avant = entrees_.size();
    if (!prolonge(ligne))
        entrees_.push_back({std::move(ligne), 1});
    return entrees_.size() > avant;
}

long pile_lignes::entree_de(long enonce) const
{
    long debut = 0;
    for (std::size_t e = 0; e < entrees_.size(); ++e) {
        debut += entrees_[e].repetitions;
        if (enonce < debut)
            return long(e);
    }
    return -1;
}

bool operator==(const pile_lignes& a, const pile_lignes& b)
{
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
    for (auto etiquette = lc.begin(); etiquette != lc.end() && valeur != lv.end();
         ++etiquette, ++valeur)
        if (*etiquette == adr_chaine)
            resultat = *valeur;
    return resultat;
}

namespace {

// Moves the location counter past an instruction; addresses wrap around
// modulo 2^32 like every value of the program model.
void avance(int& pc, int taille)
{
    pc = static_cast<int>(std::uint32_t(pc) + std::uint32_t(taille));
}

// Moves the location counter over a directive line; both passes of
// replace() and put_machine() see directives alike.
void applique_directive(const pile_tpe_ligne& l, int& pc, const char* avertissement)
{
    if (l.inst() == DIRECTIVE_ORG)
        pc = l.adresse_binaire();  // a label operand is read as a number too
    else
        std::cerr << avertissement << l.num_ligne();
}

}  // namespace

void pile_tpen_fichier::replace()
{
    replace(rapport_quarn());
}

void pile_tpen_fichier::replace(rapporteur& rapport)
{
    // Pass 1: every label definition with the address of the instruction
    // that follows it, and the record that defines it. A hash index keeps
    // each lookup constant-time.
    struct definition {
        int adresse;
        long enonce;
    };
    std::unordered_map<std::string, definition> etiquettes;
    pc = 0;
    long enonce = 0;  // the record, counted over the runs spread out
    for (const pile_lignes::entree& e : internal_sequence.entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        switch (l.tpe_ordre()) {
        case LIGNE_INSTRUCTION:
            avance(pc, internal_taille_inst[std::size_t(l.inst())]);
            break;
        case LIGNE_DIRECTIVE:
            applique_directive(l, pc, "WARNING: directive inconnue a la ligne ");
            break;
        case LIGNE_ETIQUETTE: {
            const auto [premiere, nouvelle] = etiquettes.emplace(l.adresse(), definition{pc, enonce});
            if (!nouvelle) {
                diagnostic d(probleme::etiquette_double);
                d.ligne = l.num_ligne() - 1;
                d.enonce = enonce;
                d.premier = premiere->second.enonce;
                d.texte = l.adresse();
                rapport.signale(d);
            }
            break;
        }
        }
        enonce += e.repetitions;
    }

    // Pass 2: label operands become numbers. Number operands stay as written.
    pc = 0;
    enonce = 0;
    for (pile_lignes::entree& e : internal_sequence.entrees()) {
        pile_tpe_ligne& l = e.ligne;
        const long ici = std::exchange(enonce, enonce + e.repetitions);
        const int pc_origine = pc;
        if (l.tpe_ordre() == LIGNE_DIRECTIVE) {
            applique_directive(l, pc, "WARNING: directive inconnue a la ligne ");
            continue;
        }
        if (l.tpe_ordre() != LIGNE_INSTRUCTION)
            continue;
        const pile_instruction& instruction = jeu_instructions[std::size_t(l.inst())];
        avance(pc, instruction.taille);
        if (!l.adresse_est_etiquette())
            continue;
        const auto trouvee = etiquettes.find(l.adresse());
        if (trouvee == etiquettes.end()) {
            diagnostic d(probleme::etiquette_introuvable);
            d.ligne = l.num_ligne() - 1;
            d.enonce = ici;
            d.texte = l.adresse();
            rapport.signale(d);
            continue;
        }
        const std::uint32_t nouv_adresse = std::uint32_t(trouvee->second.adresse);
        l.adresse(static_cast<int>(valeur_etiquette(instruction, nouv_adresse, std::uint32_t(pc_origine))));
    }
}

bool pile_tpen_fichier::controle_taille() const
{
    return controle_taille(rapport_quarn());
}

bool pile_tpen_fichier::controle_taille(rapporteur& rapport) const
{
    unsigned long longueur = 4;
    long enonce = 0;
    for (const pile_lignes::entree& e : internal_sequence.entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        const long ici = std::exchange(enonce, enonce + e.repetitions);
        if (l.tpe_ordre() != LIGNE_INSTRUCTION)
            continue;
        longueur += unsigned(internal_taille_inst[std::size_t(l.inst())]);
        if (longueur > longueur_fichier_max) {
            diagnostic d(probleme::programme_trop_long);
            d.ligne = l.num_ligne() - 1;
            d.enonce = ici;
            rapport.signale(d);
            return false;
        }
    }
    return true;
}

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

std::string pile_tpen_fichier::image_machine(int* base)
{
    unsigned int lfichier = 4;
    bool premier = true;
    pc = 0;
    // A program without instructions still gets a header: its base address
    // is the counter where the program ends.
    auto pose_base = [&] {
        fichier[2] = static_cast<signed char>(pc >> 8);
        fichier[3] = static_cast<signed char>(pc & 0xFF);
        if (base != nullptr)
            *base = pc;
    };
    for (const pile_lignes::entree& e : internal_sequence.entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        if (l.tpe_ordre() == LIGNE_DIRECTIVE) {
            applique_directive(l, pc, "directive inconnue a la ligne ");
            continue;
        }
        if (l.tpe_ordre() != LIGNE_INSTRUCTION)
            continue;
        if (premier) {
            premier = false;
            pose_base();
        }
        unsigned char octets[3];
        const int n = code_instruction(l.inst(), static_cast<std::uint32_t>(l.adresse_binaire()), octets);
        for (int i = 0; i < n; ++i)
            fichier[lfichier++] = static_cast<signed char>(octets[i]);
    }
    if (premier)
        pose_base();
    fichier[0] = static_cast<signed char>((lfichier >> 8) & 0xFF);
    fichier[1] = static_cast<signed char>(lfichier & 0xFF);
    return std::string(reinterpret_cast<const char*>(fichier), lfichier);
}

void pile_tpen_fichier::put_machine(std::ostream& f)
{
    if (!controle_taille())  // the image and the length field must have room
        return;
    int base = 0;
    const std::string image = image_machine(&base);
    std::cerr << "adresse de base: " << (base >> 8) << "," << (base & 0xFF) << std::endl;
    std::cerr << "longueur fichier: " << image.size() << std::endl;
    f.write(image.data(), std::streamsize(image.size()));
}
