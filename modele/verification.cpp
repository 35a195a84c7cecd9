#include "modele/verification.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "parse_pile.hpp"
#include "util/Stringpp.h"

namespace {

// ------------------------------------------------------------ the text

bool caractere_etiquette(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The word of label characters around position p: [debut, fin).
std::pair<long, long> mot_autour(std::string_view texte, long p)
{
    long debut = p;
    long fin = p;
    while (debut > 0 && caractere_etiquette(texte[std::size_t(debut - 1)]))
        --debut;
    while (fin < long(texte.size()) && caractere_etiquette(texte[std::size_t(fin)]))
        ++fin;
    return {debut, fin};
}

// The end of the statement holding p: its tab or line feed, or the end.
long fin_enonce(std::string_view texte, long p)
{
    const std::size_t fin = texte.find_first_of("\t\n", std::size_t(p));
    return fin == std::string::npos ? long(texte.size()) : long(fin);
}

std::string en_capitales(std::string mot)
{
    for (char& c : mot)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return mot;
}

std::string en_minuscules(std::string mot)
{
    for (char& c : mot)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return mot;
}

// The keyword that mot spells in mixed case ("Push" gives "PUSH"), or "".
std::string mot_cle_casse_melangee(const std::string& mot)
{
    const std::string capitales = en_capitales(mot);
    if (mot == capitales || mot == en_minuscules(mot))
        return "";
    if (capitales == "ORG" || capitales == "END")
        return capitales;
    for (const pile_instruction& i : jeu_instructions)
        if (capitales == i.mnemonique)
            return capitales;
    return "";
}

// What a word of label characters that quarn refused was probably meant
// to be: a keyword in mixed case, a C-style hexadecimal number, a label
// without its ":".
std::string conseil_mot(const std::string& mot)
{
    const std::string cle = mot_cle_casse_melangee(mot);
    if (!cle.empty())
        return "les mots-cles s'ecrivent tout en capitales ou tout en minuscules, \"" + mot + "\" s'ecrit " + cle
               + " ou " + en_minuscules(cle);
    if (mot.size() > 2 && mot[0] == '0' && (mot[1] == 'x' || mot[1] == 'X'))
        return "un nombre hexadecimal s'ecrit avec $ ($" + mot.substr(2) + ")";
    return "";
}

// One text from its pieces, in one allocation: the benchmark's sources get
// thousands of warnings.
std::string texte_de(std::initializer_list<std::string_view> morceaux)
{
    std::size_t longueur = 0;
    for (const std::string_view m : morceaux)
        longueur += m.size();
    std::string texte;
    texte.reserve(longueur);
    for (const std::string_view m : morceaux)
        texte.append(m);
    return texte;
}

// A word as a message quotes it: a word of thousands of characters is cut.
std::string cite(std::string_view mot)
{
    constexpr std::size_t longueur_citee = 40;
    return mot.size() <= longueur_citee ? std::string(mot) : std::string(mot.substr(0, longueur_citee)) + "...";
}

// A character as a message shows it.
std::string montre(unsigned char c)
{
    if (c == '\r')
        return "\\r";
    if (c >= 0x20 && c < 0x7F)
        return std::string(1, char(c));
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    return code;
}

// "$" and v in upper-case hexadecimal, at least `chiffres` digits.
std::string hex(std::uint32_t v, int chiffres)
{
    char texte[10] = {'$'};
    return std::string(texte, ecrit_hex(texte + 1, v, chiffres));
}

// True for a character that some token may begin with, or that ends or
// separates tokens.
bool commence_un_jeton(char c)
{
    return caractere_etiquette(c) || c == ' ' || c == '\t' || c == '\n' || c == '/' || c == '$' || c == '%'
           || c == '-';
}

bool caractere_commentaire(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E && c != '"' && c != '-' && c != '@' && c != '^' && c != '|';
}

// ------------------------------------------------------------ the numbers

// A number operand as quarn reads it.
struct nombre_lu {
    const char* base = "decimal";
    char intrus = 0;       // the first character that is not a digit of the base
    bool enorme = false;   // beyond what 64 bits hold
    long long exacte = 0;  // the value, before quarn keeps 32 bits of it
};

// (What quarn reads, 32 bits of it, is only needed for a warning:
// valeur_operande then gives it.)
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
        if ((hexa < 0 || chiffre >= base) && n.intrus == 0)
            n.intrus = c;
        if (valeur > (1ULL << 56))
            n.enorme = true;
        valeur = valeur * unsigned(base) + unsigned(chiffre);
    }
    n.exacte = negatif ? -static_cast<long long>(valeur & ((1ULL << 62) - 1))
                       : static_cast<long long>(valeur & ((1ULL << 62) - 1));
    return n;
}

bool hors_limites(const nombre_lu& n, long long bas, long long haut)
{
    return n.enorme || n.exacte < bas || n.exacte > haut;
}

// ------------------------------------------------------------ the check

// Records the facts of the scanner, the grammar and the program model.
class recueil : public rapporteur {
public:
    void signale(const diagnostic& d) override { faits.push_back(d); }
    std::vector<diagnostic> faits;
};

class verificateur {
public:
    verificateur(std::string_view texte, verification& v) : texte_(texte), v_(v) {}

    void lance();

private:
    // Where the entry of the program's lines stands.
    const pile_place& place(long entree) const { return v_.analyse.places[std::size_t(entree)]; }
    // Where the record of that rank stands.
    const pile_place& place_enonce(long enonce);

    void ajoute(gravite niveau, long position, long debut, long fin, std::string texte,
                std::optional<probleme> origine = std::nullopt, long cle = -1);
    void ajoute_mot(gravite niveau, long position, std::string texte, std::optional<probleme> origine = {});

    void faits_de_l_analyse(const std::vector<diagnostic>& faits);
    void caractere_inconnu(const diagnostic& d);
    void erreur_de_syntaxe(const diagnostic& d);
    void fin_manquante(const diagnostic& d);
    void echec_lecture(const diagnostic& d);

    void adresses_et_etiquettes(std::vector<diagnostic>& faits);
    void operandes(std::vector<diagnostic>& faits);
    // False when the operand names a label that no definition gives.
    bool operande_instruction(long entree, const pile_tpe_ligne& l);
    void operande_org(long entree, const pile_tpe_ligne& l, bool apres_code);
    void chiffres(const pile_place& p, const std::string& operande, const nombre_lu& n);
    void depassements();
    void faits_du_programme(const std::vector<diagnostic>& faits);
    void etiquettes_inutiles();
    void texte_apres_end();

    std::string_view texte_;
    verification& v_;
    // Labels that a statement in error seemed to define: a use of them is
    // not reported again as a missing label.
    std::unordered_set<std::string> etiquettes_perdues_;
    // Each label (with its ":") to its rank in v_.etiquettes.
    std::unordered_map<std::string, std::size_t> index_etiquettes_;
    std::vector<long> rangs_etiquettes_;  // the record of each label's definition
    // The rank of the first record of each entry, once asked for.
    std::vector<long> premiers_enonces_;
    // The key that sorts each message of v_.messages: its own position, or
    // for a note the position of what it explains; then the order of
    // creation.
    std::vector<long> cles_;
    void trie_messages();
};

const pile_place& verificateur::place_enonce(long enonce)
{
    if (premiers_enonces_.empty()) {
        long rang = 0;
        for (const pile_lignes::entree& e : v_.analyse.programme->lignes().entrees()) {
            premiers_enonces_.push_back(rang);
            rang += e.repetitions;
        }
    }
    const auto apres = std::upper_bound(premiers_enonces_.begin(), premiers_enonces_.end(), enonce);
    return place(long(apres - premiers_enonces_.begin()) - 1);
}

void verificateur::ajoute(gravite niveau, long position, long debut, long fin, std::string texte,
                          std::optional<probleme> origine, long cle)
{
    v_.messages.push_back({niveau, position, debut, std::max(fin, debut + 1), std::move(texte), origine});
    cles_.push_back(cle >= 0 ? cle : position);
    v_.erreurs += niveau == gravite::erreur;
    v_.avertissements += niveau == gravite::avertissement;
}

// Into source order; the messages are moved, not copied.
void verificateur::trie_messages()
{
    std::vector<std::size_t> ordre(cles_.size());  // the message that goes to each place
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(), [this](std::size_t a, std::size_t b) { return cles_[a] < cles_[b]; });
    std::vector<message> triees;
    triees.reserve(ordre.size());
    for (const std::size_t i : ordre)
        triees.push_back(std::move(v_.messages[i]));
    v_.messages = std::move(triees);
}

// A message about the operand or token at position: the underline covers
// its word.
void verificateur::ajoute_mot(gravite niveau, long position, std::string texte, std::optional<probleme> origine)
{
    long fin = position;
    while (fin < long(texte_.size()) && texte_[std::size_t(fin)] != ' ' && texte_[std::size_t(fin)] != '\t'
           && texte_[std::size_t(fin)] != '\n' && texte_[std::size_t(fin)] != '/')
        ++fin;
    ajoute(niveau, position, position, fin, std::move(texte), origine);
}

void verificateur::lance()
{
    recueil analyse;
    v_.analyse = analyse_texte(texte_, analyse);
    faits_de_l_analyse(analyse.faits);

    if (!v_.analyse.interrompue) {
        // The labels' facts as label resolution states them (the labels
        // defined again, then the label operands that no definition
        // gives), then the size check's.
        recueil programme;
        adresses_et_etiquettes(programme.faits);
        operandes(programme.faits);
        depassements();
        v_.analyse.programme->controle_taille(programme);
        faits_du_programme(programme.faits);
        etiquettes_inutiles();
        texte_apres_end();
    }

    trie_messages();
}

// ------------------------------------------------ scanner and grammar

void verificateur::faits_de_l_analyse(const std::vector<diagnostic>& faits)
{
    // Only the first error of a statement counts, with the text it spoils:
    // the word it stands in, or the rest of the statement for a comment
    // that the scanner refused.
    long enonce_en_erreur = -1;
    long fin_gachee = -1;
    for (const diagnostic& d : faits) {
        const bool dans_l_erreur = d.debut_enonce == enonce_en_erreur && d.position < fin_gachee;
        if (dans_l_erreur && (d.quoi == probleme::caractere_inconnu || d.quoi == probleme::syntaxe))
            continue;
        const std::size_t avant = v_.messages.size();
        switch (d.quoi) {
        case probleme::caractere_inconnu:
            caractere_inconnu(d);
            break;
        case probleme::syntaxe:
            erreur_de_syntaxe(d);
            break;
        case probleme::fin_manquante:
            fin_manquante(d);
            break;
        case probleme::echec_lecture:
            echec_lecture(d);
            break;
        default:
            break;
        }
        if (v_.messages.size() > avant) {
            v_.messages[avant].debut_enonce = d.debut_enonce;
            enonce_en_erreur = d.debut_enonce;
            fin_gachee = v_.messages[avant].fin;
        }
        // A label at the head of a statement in error counts as defined.
        if (d.quoi == probleme::syntaxe || d.quoi == probleme::caractere_inconnu) {
            long debut = d.debut_enonce;
            while (debut < long(texte_.size()) && texte_[std::size_t(debut)] == ' ')
                ++debut;
            const auto [a, b] = mot_autour(texte_, debut);
            if (b > a && debut == a)
                etiquettes_perdues_.insert(std::string(texte_.substr(std::size_t(a), std::size_t(b - a))) + ":");
        }
    }
}

void verificateur::caractere_inconnu(const diagnostic& d)
{
    const long p = d.position;
    const unsigned char c = static_cast<unsigned char>(d.texte.empty() ? 0 : d.texte[0]);
    const char suivant = p + 1 < long(texte_.size()) ? texte_[std::size_t(p + 1)] : '\n';
    const std::string debut = "caractere '" + montre(c) + "' non reconnu";

    if (caractere_etiquette(char(c))) {
        const auto [a, b] = mot_autour(texte_, p);
        const std::string mot = cite(texte_.substr(std::size_t(a), std::size_t(b - a)));
        std::string conseil = conseil_mot(mot);
        if (conseil.empty())
            conseil = "\"" + mot + "\" n'est ni une instruction ni un nombre ; une etiquette finit par \":\" (" + mot
                      + ":)";
        ajoute(gravite::erreur, p, a, b, debut + " : " + conseil, d.quoi);
        return;
    }
    if (c == '/' && suivant == '*') {
        // Why the comment was refused: a character it may not hold, or no
        // "*/" before the end of the line.
        long q = p + 2;
        while (q < long(texte_.size()) && caractere_commentaire(static_cast<unsigned char>(texte_[std::size_t(q)])))
            ++q;
        std::string raison;
        const unsigned char intrus = q < long(texte_.size()) ? static_cast<unsigned char>(texte_[std::size_t(q)]) : '\n';
        if (intrus >= 0x80)
            raison = "il contient l'octet " + montre(intrus)
                     + " (une lettre accentuee ?) ; un commentaire ne peut contenir ni tiret, ni guillemet, ni @, ^, |, "
                       "ni tabulation, ni lettre accentuee";
        else if (intrus != '\n')
            raison = "il contient '" + montre(intrus)
                     + "' ; un commentaire ne peut contenir ni tiret, ni guillemet, ni @, ^, |, ni tabulation, "
                       "ni lettre accentuee";
        else
            raison = "\"*/\" manque avant la fin de la ligne ; un commentaire tient sur une ligne";
        ajoute(gravite::erreur, p, p, fin_enonce(texte_, p), debut + " : commentaire refuse, " + raison, d.quoi);
        return;
    }
    std::string conseil;
    // The characters that follow and can begin no token are the same
    // mistake: one error for the run (a line of binary garbage is one).
    long fin = p + 1;
    while (fin < long(texte_.size()) && !commence_un_jeton(texte_[std::size_t(fin)]))
        ++fin;
    const long fin_ligne = c == ';' || c == '#' || c == '/' ? fin_enonce(texte_, p) : fin;
    switch (c) {
    case ';':
    case '#':
        conseil = "les commentaires s'ecrivent /* ... */";
        fin = fin_ligne;
        break;
    case '/':
        conseil = "les commentaires s'ecrivent /* ... */";
        fin = suivant == '/' ? fin_ligne : p + 1;
        break;
    case '$':
        conseil = "\"$\" doit etre suivi de chiffres hexadecimaux";
        break;
    case '%':
        conseil = "\"%\" doit etre suivi de chiffres binaires";
        break;
    case '-':
        conseil = "\"-\" doit etre suivi de chiffres decimaux";
        break;
    case ':':
        conseil = "une etiquette s'ecrit nom: sans espace avant \":\"";
        break;
    case '\r':
        conseil = "retour chariot seul : fin de ligne d'un autre systeme ?";
        break;
    case 0:
        conseil = "octet nul : ce fichier est-il bien un texte ?";
        break;
    default:
        if (c >= 0x80)
            conseil = "les lettres accentuees et les octets non ASCII ne sont admis nulle part";
        break;
    }
    ajoute(gravite::erreur, p, p, fin, conseil.empty() ? debut : debut + " : " + conseil, d.quoi);
}

void verificateur::erreur_de_syntaxe(const diagnostic& d)
{
    const long p = d.position;
    const std::string debut = "\"" + cite(d.texte) + "\" inattendu";
    const auto [a, b] = mot_autour(texte_, p);
    const std::string mot = cite(b > a ? texte_.substr(std::size_t(a), std::size_t(b - a)) : std::string_view(d.texte));
    // A number can never begin a statement: when the statement's first token
    // is a number, the error is on it.
    const bool en_tete = d.jeton == TOKEN_NOMBRE && d.premier_jeton == TOKEN_NOMBRE;
    std::string conseil = conseil_mot(mot);
    if (!conseil.empty()) {
    } else if (d.jeton == TOKEN_END) {
        conseil = "END commence une ligne, seul";
    } else if (en_tete && d.jeton == TOKEN_NOMBRE) {
        if (a == p && d.texte[0] != '-')
            conseil = "une ligne commence par une instruction, ORG, END ou une etiquette ; si \"" + mot
                      + "\" est une etiquette, ecrire " + mot + ":";
        else
            conseil = "une ligne commence par une instruction, ORG, END ou une etiquette";
    } else if (d.premier_jeton == TOKEN_ETIQUETTE) {
        conseil = "une etiquette est seule sur sa ligne : mettre la suite a la ligne suivante";
    } else if (d.jeton == TOKEN_NOMBRE || d.jeton == TOKEN_ETIQUETTE) {
        conseil = "une instruction a au plus une operande";
    } else {
        conseil = "une ligne porte une seule instruction";
    }
    ajoute(gravite::erreur, p, std::min(a, p), std::max(b, p + long(d.texte.size())), debut + " : " + conseil,
           d.quoi);
}

void verificateur::fin_manquante(const diagnostic& d)
{
    ajoute(gravite::erreur, d.position, d.position, d.position + 1, "la fin de programme \"END\" manque", d.quoi);
}

void verificateur::echec_lecture(const diagnostic& d)
{
    const bool tampon = d.texte.find("buffer overflow") != std::string::npos;
    const std::string texte = tampon ? "jeton trop long : un mot, un nombre, un commentaire ou une suite d'espaces "
                                       "de plus de 16383 caracteres ; la verification s'arrete ici"
                                     : "l'analyse s'arrete : " + d.texte;
    ajoute(gravite::erreur, d.position, d.position, d.position + 1, texte, d.quoi);
}

// -------------------------------------------------------- the program

// The location counter at each record, and every label with the address
// of its first definition: label resolution counts them the same way, and
// reports a label defined again as faits tells it.
void verificateur::adresses_et_etiquettes(std::vector<diagnostic>& faits)
{
    const pile_lignes& lignes = v_.analyse.programme->lignes();
    v_.adresses.reserve(lignes.entrees().size());
    std::uint32_t pc = 0;
    long entree = 0;
    long rang = 0;  // of the entry's first record
    for (const pile_lignes::entree& e : lignes.entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        v_.adresses.push_back(pc);
        switch (l.tpe_ordre()) {
        case LIGNE_INSTRUCTION:
            pc += std::uint32_t(internal_taille_inst[std::size_t(l.inst())]);
            break;
        case LIGNE_DIRECTIVE:
            if (l.inst() == DIRECTIVE_ORG)
                pc = std::uint32_t(l.adresse_binaire());
            break;
        case LIGNE_ETIQUETTE: {
            const auto [premiere, nouvelle] = index_etiquettes_.emplace(l.adresse(), v_.etiquettes.size());
            if (nouvelle) {
                v_.etiquettes.push_back({l.adresse(), pc, entree});
                rangs_etiquettes_.push_back(rang);
            } else {
                diagnostic d(probleme::etiquette_double);
                d.enonce = rang;
                d.premier = rangs_etiquettes_[premiere->second];
                d.texte = l.adresse();
                faits.push_back(d);
            }
            break;
        }
        }
        ++entree;
        rang += e.repetitions;
    }
}

// Warns of what quarn makes of each operand, and tells faits of every
// label operand that no definition gives, as label resolution does.
void verificateur::operandes(std::vector<diagnostic>& faits)
{
    bool code_vu = false;
    long entree = 0;
    long rang = 0;  // of the entry's first record
    v_.adresses_operandes.assign(v_.adresses.size(), 0);
    for (const pile_lignes::entree& e : v_.analyse.programme->lignes().entrees()) {
        if (e.ligne.tpe_ordre() == LIGNE_INSTRUCTION) {
            if (!operande_instruction(entree, e.ligne)) {
                diagnostic d(probleme::etiquette_introuvable);
                d.enonce = rang;
                d.texte = e.ligne.adresse();
                faits.push_back(d);
            }
            code_vu = true;
        } else if (e.ligne.tpe_ordre() == LIGNE_DIRECTIVE) {
            operande_org(entree, e.ligne, code_vu);
        }
        ++entree;
        rang += e.repetitions;
    }
}

bool verificateur::operande_instruction(long entree, const pile_tpe_ligne& l)
{
    const pile_place& p = place(entree);
    const pile_instruction& i = jeu_instructions[std::size_t(l.inst())];
    const std::string& operande = l.adresse();
    const std::string_view nom = i.mnemonique;
    if (operande.empty()) {
        if (i.operande != operande_codee::aucune)
            ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + long(nom.size()),
                   texte_de({nom, " attend une operande : quarn prend 0"}));
        return true;
    }
    const bool etiquette = l.adresse_est_etiquette() != 0;
    const auto trouvee = etiquette ? index_etiquettes_.find(operande) : index_etiquettes_.end();
    if (trouvee != index_etiquettes_.end()) {
        etiquette_definie& definie = v_.etiquettes[trouvee->second];
        ++definie.utilisations;
        v_.adresses_operandes[std::size_t(entree)] = definie.adresse;
    }
    const bool resolue = !etiquette || trouvee != index_etiquettes_.end();
    if (i.operande == operande_codee::aucune) {
        ajoute_mot(gravite::avertissement, p.operande,
                   etiquette && i.relative
                       ? texte_de({nom, " n'a pas d'operande : l'etiquette \"", operande,
                                   "\" n'est pas codee (elle doit tout de meme exister)"})
                   : etiquette ? texte_de({nom, " n'a pas d'operande : \"", operande,
                                           "\" est ignoree (l'etiquette doit tout de meme exister)"})
                               : texte_de({nom, " n'a pas d'operande : \"", operande, "\" est ignore"}));
        return resolue;
    }
    if (etiquette) {
        // PUSHI keeps the low 8 bits of a label's address.
        if (i.operande == operande_codee::octet && trouvee != index_etiquettes_.end()) {
            const std::uint32_t adresse = v_.etiquettes[trouvee->second].adresse;
            if ((adresse & 0xFFFF) > 0xFF)
                ajoute_mot(gravite::avertissement, p.operande,
                           texte_de({nom, " garde les 8 bits de poids faible de l'adresse de \"", operande, "\" (",
                                     hex(adresse & 0xFFFF, 4), ") : ", hex(adresse & 0xFF, 2), " (",
                                     std::to_string(adresse & 0xFF), ")"}));
        }
        return resolue;
    }
    const nombre_lu n = lit_nombre(operande);
    chiffres(p, operande, n);
    const bool octet = i.operande == operande_codee::octet;
    if (hors_limites(n, octet ? -128 : -32768, octet ? 255 : 65535)) {
        const std::uint32_t garde = std::uint32_t(valeur_operande(operande)) & (octet ? 0xFFu : 0xFFFFu);
        ajoute_mot(gravite::avertissement, p.operande,
                   texte_de({"la valeur ", operande, " ne tient pas sur ", octet ? "8" : "16", " bits, ", nom,
                             " garde ", hex(garde, octet ? 2 : 4), " (", std::to_string(garde), ")"}));
    }
    return true;
}

void verificateur::operande_org(long entree, const pile_tpe_ligne& l, bool apres_code)
{
    const pile_place& p = place(entree);
    const std::string& operande = l.adresse();
    if (apres_code)
        ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + 3,
               "ORG apres la premiere instruction deplace les etiquettes qui suivent, pas le code : "
               "ses octets restent colles a ceux de l'instruction precedente");
    if (operande.empty()) {
        ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + 3, "ORG sans adresse : quarn prend 0");
        return;
    }
    const std::uint32_t valeur = std::uint32_t(l.adresse_binaire());
    if (l.adresse_est_etiquette()) {
        ajoute_mot(gravite::avertissement, p.operande,
                   "ORG ne cherche pas l'etiquette \"" + operande
                       + "\" : il lit son texte comme un nombre decimal et prend " + std::to_string(valeur)
                       + " (" + hex(valeur, 4) + ")");
        return;
    }
    const nombre_lu n = lit_nombre(operande);
    chiffres(p, operande, n);
    if (hors_limites(n, 0, 65535))
        ajoute_mot(gravite::avertissement, p.operande,
                   "l'adresse " + operande + " sort de 0..65535 : les adresses ont 16 bits, ORG vaut "
                       + hex(valeur & 0xFFFF, 4) + " (" + std::to_string(valeur & 0xFFFF) + ")");
}

// A digit outside the number's base, with what quarn reads.
void verificateur::chiffres(const pile_place& p, const std::string& operande, const nombre_lu& n)
{
    if (n.intrus == 0)
        return;
    const char intrus[] = {n.intrus, '\0'};
    std::string texte = texte_de({"\"", operande, "\" : \"", intrus, "\" n'est pas un chiffre ", n.base, " ; quarn "});
    if (n.intrus == '_' && std::string(n.base) == "hexadecimal")
        texte += "le compte comme 0 et ";
    texte += "lit " + std::to_string(valeur_operande(operande));
    if (index_etiquettes_.count(operande + ":") != 0)
        texte += " (voulez-vous dire l'etiquette \"" + operande + ":\" ?)";
    ajoute_mot(gravite::avertissement, p.operande, texte);
}

// Code and labels past $FFFF: the machine's addresses have 16 bits.
void verificateur::depassements()
{
    bool signale = false;  // once per stretch of code
    long entree = -1;
    for (const pile_lignes::entree& e : v_.analyse.programme->lignes().entrees()) {
        const pile_tpe_ligne& l = e.ligne;
        ++entree;
        if (l.tpe_ordre() == LIGNE_COMMENTAIRE)
            continue;
        const pile_place& p = place(entree);
        const std::uint32_t adresse = v_.adresses[std::size_t(entree)];
        if (l.tpe_ordre() == LIGNE_DIRECTIVE) {
            signale = false;
        } else if (l.tpe_ordre() == LIGNE_INSTRUCTION && !signale) {
            const std::uint64_t fin = std::uint64_t(adresse) + std::uint64_t(internal_taille_inst[std::size_t(l.inst())]);
            if (fin > 0x10000) {
                signale = true;
                ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + 1,
                       "le code depasse l'adresse $FFFF : les adresses ont 16 bits et repartent de $0000");
            }
        } else if (l.tpe_ordre() == LIGNE_ETIQUETTE && adresse > 0xFFFF) {
            ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + long(l.adresse().size()),
                   "l'etiquette \"" + l.adresse() + "\" est a l'adresse " + hex(adresse, 4)
                       + ", au-dela de $FFFF : les adresses ont 16 bits, elle vaut " + hex(adresse & 0xFFFF, 4));
        }
    }
}

void verificateur::faits_du_programme(const std::vector<diagnostic>& faits)
{
    for (const diagnostic& d : faits) {
        const pile_place& p = place_enonce(d.enonce);
        switch (d.quoi) {
        case probleme::etiquette_double: {
            const pile_place& premiere = place_enonce(d.premier);
            ajoute(gravite::erreur, p.jeton, p.jeton, p.jeton + long(d.texte.size()),
                   "etiquette \"" + d.texte + "\" deja definie", d.quoi);
            v_.messages.back().debut_enonce = p.debut;
            ajoute(gravite::note, premiere.jeton, premiere.jeton, premiere.jeton + long(d.texte.size()),
                   "premiere definition de \"" + d.texte + "\"", std::nullopt, p.jeton);
            break;
        }
        case probleme::etiquette_introuvable: {
            if (etiquettes_perdues_.count(d.texte) != 0)
                break;  // its definition stands in a statement already reported
            std::string texte = "etiquette \"" + d.texte + "\" introuvable";
            for (const etiquette_definie& e : v_.etiquettes)
                if (e.nom != d.texte && en_minuscules(e.nom) == en_minuscules(d.texte)) {
                    texte += " ; \"" + e.nom + "\" existe : les capitales comptent";
                    break;
                }
            ajoute(gravite::erreur, p.operande, p.operande, p.operande + long(d.texte.size()), texte, d.quoi);
            v_.messages.back().debut_enonce = p.debut;
            break;
        }
        case probleme::programme_trop_long:
            ajoute(gravite::erreur, p.jeton, p.jeton, p.jeton + 1,
                   "programme trop long : avec cette instruction, le fichier machine depasserait 65535 octets",
                   d.quoi);
            v_.messages.back().debut_enonce = p.debut;
            break;
        default:
            break;
        }
    }
}

void verificateur::etiquettes_inutiles()
{
    for (const etiquette_definie& e : v_.etiquettes)
        if (e.utilisations == 0) {
            const pile_place& p = place(e.entree);
            ajoute(gravite::avertissement, p.jeton, p.jeton, p.jeton + long(e.nom.size()),
                   texte_de({"etiquette \"", e.nom, "\" definie mais jamais utilisee"}));
        }
}

// quarn reads nothing after END: a note when anything but blanks and
// comments stands there.
void verificateur::texte_apres_end()
{
    if (!v_.analyse.fin_atteinte)
        return;
    long p = v_.analyse.apres_fin;
    const long n = long(texte_.size());
    while (p < n) {
        const char c = texte_[std::size_t(p)];
        if (c == ' ' || c == '\t' || c == '\n') {
            ++p;
            continue;
        }
        if (c == '/' && p + 1 < n && texte_[std::size_t(p + 1)] == '*') {
            const std::size_t fin = texte_.find("*/", std::size_t(p + 2));
            const long fin_ligne = fin_enonce(texte_, p);
            if (fin != std::string::npos && long(fin) < fin_ligne) {
                p = long(fin) + 2;
                continue;
            }
        }
        ajoute(gravite::note, p, p, fin_enonce(texte_, p), "le texte apres END n'est pas lu");
        return;
    }
}

}  // namespace

verification verifie(std::string_view texte)
{
    verification v;
    verificateur(texte, v).lance();
    return v;
}
