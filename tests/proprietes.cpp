#include "tests/proprietes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "modele/analyse.h"
#include "modele/compte_rendu.h"
#include "modele/desassemblage.h"
#include "modele/formatage.h"
#include "modele/lex_pile.h"
#include "modele/lecture_par_blocs.h"
#include "modele/listage.h"
#include "parse_pile.hpp"

namespace {

const char* nom(probleme p)
{
    switch (p) {
    case probleme::caractere_inconnu: return "caractere_inconnu";
    case probleme::syntaxe: return "syntaxe";
    case probleme::fin_manquante: return "fin_manquante";
    case probleme::etiquette_double: return "etiquette_double";
    case probleme::etiquette_introuvable: return "etiquette_introuvable";
    case probleme::programme_trop_long: return "programme_trop_long";
    case probleme::echec_lecture: return "echec_lecture";
    case probleme::directive_inconnue: return "directive_inconnue";
    }
    return "?";
}

}  // namespace

namespace {

// The scan of a text, whole: every token with its text and line, every
// problem reported (as quarn words it), and whether the scan gave up.
struct balayage {
    std::string jetons;     // "code line length:text" and a line feed for each
    std::string problemes;  // "kind line length:text" and a line feed for each
    bool interrompu = false;
};

// One text for all the tokens, one for all the problems: the fuzzer runs
// this on every input, and a string for each token would cost more than
// the scan. The problems' offsets are left out: the fast path's are in the
// shortened text.
void ajoute(std::string& texte, int code, int ligne, const char* mot, std::size_t longueur)
{
    char nombres[48];
    char* fin = std::to_chars(nombres, nombres + 15, code).ptr;
    *fin++ = ' ';
    fin = std::to_chars(fin, fin + 15, ligne).ptr;
    *fin++ = ' ';
    fin = std::to_chars(fin, fin + 15, longueur).ptr;
    *fin++ = ':';
    texte.append(nombres, fin).append(mot, longueur) += '\n';
}

class note_tout : public rapporteur {
public:
    bool signale(const diagnostic& d) override
    {
        ajoute(problemes, int(d.quoi), d.ligne, d.texte.data(), d.texte.size());
        return true;
    }
    std::string problemes;
};

// par_blocs: the reader of regular files, which hands over as much as flex
// has room for and shortens comments; otherwise pileFlexLexer's
// one-character reads.
balayage balaye(std::string_view texte, bool par_blocs)
{
    tampon_memoire tampon(texte);
    std::istream entree(&tampon);
    std::ostringstream sortie;
    note_tout rapport;
    std::unique_ptr<pileFlexLexer> scanner;
    if (par_blocs)
        scanner = std::make_unique<pile_lexer_fichier>(&entree, &sortie, rapport);
    else
        scanner = std::make_unique<pileFlexLexer>(&entree, &sortie, rapport);
    balayage b;
    for (int code = scanner->yylex(); code != 0; code = scanner->yylex())
        ajoute(b.jetons, code, scanner->lineno(), scanner->YYText(), std::size_t(scanner->YYLeng()));
    b.interrompu = scanner->arrete();
    b.problemes = std::move(rapport.problemes);
    if (!sortie.str().empty())
        b.problemes += "the scanner wrote to its output";
    return b;
}

}  // namespace

std::string lectures_identiques(std::string_view texte)
{
    const balayage vite = balaye(texte, true);
    const balayage lent = balaye(texte, false);
    if (vite.interrompu != lent.interrompu)
        return std::string("the fast path ") + (vite.interrompu ? "gives up" : "goes on") + ", the other not";
    if (vite.jetons != lent.jetons) {
        // The token where they part: from the line feed before the first
        // difference.
        const auto ecart = std::mismatch(vite.jetons.begin(), vite.jetons.end(), lent.jetons.begin(), lent.jetons.end());
        const auto place = std::size_t(ecart.first - vite.jetons.begin());
        const std::size_t debut = place == 0 ? 0 : vite.jetons.rfind('\n', place - 1) + 1;
        auto jeton = [debut](const std::string& jetons) {
            return debut >= jetons.size() ? std::string("(none)") : jetons.substr(debut, jetons.find('\n', debut) - debut);
        };
        return "token " + std::to_string(std::count(vite.jetons.begin(), vite.jetons.begin() + long(debut), '\n'))
               + ": fast \"" + jeton(vite.jetons) + "\", one at a time \"" + jeton(lent.jetons) + "\"";
    }
    if (vite.problemes != lent.problemes)
        return "the problems differ: fast\n" + vite.problemes + "one at a time\n" + lent.problemes;
    return "";
}

namespace {

// quarn's parse of texte: the trace, the records and the first problem.
std::string parse_de_quarn(std::string_view texte, bool par_blocs)
{
    tampon_memoire tampon(texte);
    std::istream entree(&tampon);
    std::ostringstream trace;
    premier_probleme_seul rapport;
    std::unique_ptr<pileFlexLexer> scanner;
    if (par_blocs) {
        auto fichier = std::make_unique<pile_lexer_fichier>(&entree, &trace, rapport);
        fichier->regroupe_lignes_vides = true;
        scanner = std::move(fichier);
    } else {
        scanner = std::make_unique<pileFlexLexer>(&entree, &trace, rapport);
    }
    class_pile_parser parser;
    parser.plexer = scanner.get();
    parser.parse(trace);
    const std::unique_ptr<pile_tpen_fichier> programme(parser.pmodule_parse);
    std::ostringstream tout;
    tout << trace.str() << "\n";
    if (programme != nullptr)
        for (const pile_tpe_ligne& l : programme->lignes())
            tout << l << '\n';
    if (rapport.trouve)
        tout << message_quarn(rapport.premier);
    return tout.str();
}

}  // namespace

std::string traces_identiques(std::string_view texte)
{
    const std::string vite = parse_de_quarn(texte, true);
    const std::string lent = parse_de_quarn(texte, false);
    if (vite == lent)
        return "";
    const auto ecart = std::mismatch(vite.begin(), vite.end(), lent.begin(), lent.end());
    const std::size_t ici = std::size_t(ecart.first - vite.begin());
    return "quarn's run differs from byte " + std::to_string(ici) + ": by blocks \""
           + vite.substr(ici > 80 ? ici - 80 : 0, 200) + "\", one character at a time \"" + lent.substr(ici > 80 ? ici - 80 : 0, 200)
           + "\"";
}

bool texte_interrompu(std::string_view texte)
{
    return balaye(texte, true).interrompu;
}

std::string accord_avec_quarn(std::string_view texte)
{
    return accord_avec_quarn(texte, analyse(texte));
}

std::string accord_avec_quarn(std::string_view texte, const source_analysee& v)
{
    const std::optional<diagnostic> premier = premier_probleme(texte);
    if (!premier)
        return v.erreurs == 0 ? "" : "quarn assembles it, the verifier finds " + std::to_string(v.erreurs) + " errors";
    for (const message& m : v.messages)
        if (m.niveau == gravite::erreur && m.origine == premier->quoi && m.debut_enonce == premier->debut_enonce)
            return "";
    std::string ecart = std::string("quarn stops on ") + nom(premier->quoi) + " in the statement at "
                        + std::to_string(premier->debut_enonce) + "; the verifier's errors:";
    for (const message& m : v.messages)
        if (m.niveau == gravite::erreur)
            ecart += std::string("\n  ") + (m.origine ? nom(*m.origine) : "?") + " at "
                     + std::to_string(m.debut_enonce) + ": " + m.complet();
    return ecart;
}

std::string analyse_allegee_fidele(std::string_view texte, const source_analysee& v, long lim)
{
    options_analyse options;
    options.limite_erreurs = lim;
    options.avertissements = false;
    options.codes = false;
    const source_analysee a = analyse(texte, options);
    if (a.erreurs != v.erreurs || a.erreurs_omises != v.erreurs_omises)
        return "without its warnings, another count of errors: " + std::to_string(a.erreurs);
    if (a.enonces.size() != v.enonces.size() || a.resolue.adresses != v.resolue.adresses
        || a.resolue.etiquette_de != v.resolue.etiquette_de || a.fin_atteinte != v.fin_atteinte
        || a.apres_fin != v.apres_fin || a.interrompue != v.interrompue)
        return "without its warnings, other statements or labels";
    // The errors and the notes that explain them, in order.
    const auto erreurs = [](const source_analysee& x) {
        std::string s;
        for (const message& m : x.messages) {
            if (m.niveau == gravite::erreur || m.sorte == sorte_message::premiere_definition)
                s += std::to_string(m.position) + ":" + std::to_string(m.debut) + "-" + std::to_string(m.fin) + " "
                     + nom_sorte(m.sorte) + " " + m.complet() + "\n";
        }
        return s;
    };
    if (erreurs(a) != erreurs(v))
        return "without its warnings, other errors:\n" + erreurs(a) + "--- in full ---\n" + erreurs(v);
    return "";
}

std::string messages_recus_fideles(std::string_view texte, const source_analysee& v, long lim)
{
    options_analyse options;
    options.limite_erreurs = lim;
    // What the receivers get: each message whole, and as written.
    class releve : public recepteur_messages {
    public:
        explicit releve(std::string_view texte) : ecrivain(ecrit, "f.qn", texte, false) {}
        void recoit(const message& m, const source_analysee& a) override
        {
            recus.push_back(m);
            ecrivain.recoit(m, a);
        }
        void fin() override { ecrivain.fin(); }
        std::vector<message> recus;
        std::ostringstream ecrit;
        ecrivain_messages ecrivain;
    } releve(texte);
    options.recepteur = &releve;
    const source_analysee a = analyse(texte, options);
    if (!a.messages.empty())
        return "messages kept in the value as well";
    if (a.erreurs != v.erreurs || a.avertissements != v.avertissements || a.erreurs_omises != v.erreurs_omises)
        return "other counts";
    if (releve.recus.size() != v.messages.size())
        return std::to_string(releve.recus.size()) + " messages received, " + std::to_string(v.messages.size())
               + " in the value";
    for (std::size_t i = 0; i < v.messages.size(); ++i) {
        const message& x = releve.recus[i];
        const message& y = v.messages[i];
        if (x.complet() != y.complet() || x.niveau != y.niveau || x.sorte != y.sorte || x.position != y.position
            || x.debut != y.debut || x.fin != y.fin || x.origine != y.origine || x.debut_enonce != y.debut_enonce
            || x.lie != y.lie || x.lie_fin != y.lie_fin)
            return "message " + std::to_string(i) + " differs: " + x.complet() + " / " + y.complet();
    }
    std::ostringstream attendu;
    ecrit_messages(attendu, "f.qn", texte, v, false);
    if (releve.ecrit.str() != attendu.str())
        return "written otherwise as they came";
    return "";
}

std::string messages_ecrits(std::string_view texte, const source_analysee& v, bool couleur)
{
    std::ostringstream ecrit;
    ecrit_messages(ecrit, "f.qn", texte, v, couleur);
    if (couleur)
        return "";
    const std::string sortie = ecrit.str();
    std::size_t suivante = 0;
    auto ligne = [&sortie, &suivante]() -> std::string {
        const std::size_t fin = sortie.find('\n', suivante);
        if (fin == std::string::npos)
            return "(the end)";
        std::string l = sortie.substr(suivante, fin - suivante);
        suivante = fin + 1;
        return l;
    };
    std::vector<std::size_t> debuts_lignes = {0};
    for (std::size_t i = texte.find('\n'); i != std::string_view::npos; i = texte.find('\n', i + 1))
        debuts_lignes.push_back(i + 1);
    for (const message& m : v.messages) {
        if (m.position < 0 || std::size_t(m.position) > texte.size())
            return "a message out of the text: " + m.complet();
        const auto apres = std::upper_bound(debuts_lignes.begin(), debuts_lignes.end(), std::size_t(m.position));
        const long numero = long(apres - debuts_lignes.begin());
        const std::size_t debut_ligne = apres[-1];
        const long colonne = m.position - long(debut_ligne) + 1;
        const char* nom = m.niveau == gravite::erreur ? "erreur:" : m.niveau == gravite::avertissement ? "avertissement:" : "note:";
        const std::string attendu = "f.qn:" + std::to_string(numero) + ":" + std::to_string(colonne) + ": " + nom + " " + m.complet();
        const std::string tete = ligne();
        if (tete != attendu)
            return "\"" + tete + "\" where \"" + attendu + "\" was expected";
        const std::string_view source = texte.substr(debut_ligne, texte.find('\n', debut_ligne) - debut_ligne);
        if (source.empty())
            continue;
        const std::string extrait = ligne();
        const std::string soulignage = ligne();
        const std::size_t barre = extrait.find(" | ");
        if (barre == std::string::npos || soulignage.compare(barre, 3, " | ") != 0)
            return "no excerpt under \"" + tete + "\"";
        // A long line is cut to a window around the caret.
        if (source.size() > 160)
            continue;
        std::string montre(source);
        for (char& c : montre)
            if (c != '\t' && (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F))
                c = '?';
        if (extrait.substr(barre + 3) != montre)
            return "the excerpt under \"" + tete + "\" is not its line";
        if (soulignage.find('^') != barre + 3 + std::size_t(colonne - 1))
            return "the caret under \"" + tete + "\" is not at its column";
    }
    if (suivante != sortie.size())
        return "more was written than the messages: " + sortie.substr(suivante);
    return "";
}

std::string liste_egale_machine(std::string_view texte)
{
    const assemblage a = assemble_texte(texte);
    const source_analysee v = analyse(texte);
    if (a.probleme || v.erreurs > 0)
        return "";  // no listing
    std::ostringstream ecrit;
    liste(ecrit, texte, v);
    const std::string listage = ecrit.str();
    std::string code;
    std::size_t debut = 0;
    for (std::size_t fin = listage.find('\n'); fin != std::string::npos && fin > debut;
         debut = fin + 1, fin = listage.find('\n', debut)) {
        // The bytes column: after "%6u  %-4s  ", eight characters wide.
        const std::string octets = listage.substr(debut, fin - debut).substr(std::min<std::size_t>(14, fin - debut), 8);
        for (std::size_t i = 0; i + 1 < octets.size() && octets[i] != ' '; i += 3)
            code += char(std::stoi(octets.substr(i, 2), nullptr, 16));
    }
    if (code != a.machine.substr(4))
        return "the listing's bytes differ from the machine file's code:\n" + listage;
    return "";
}

std::string aller_retour(const std::string& machine)
{
    const desassemblage d = desassemble(machine);
    if (!d.reussi)
        return "a machine file of quarn's is refused: " + d.erreur;
    const assemblage a = assemble_texte(d.source);
    if (a.probleme)
        return "quarn stops on the disassembly:\n" + d.source;
    if (a.machine != machine)
        return "the disassembly assembles into other bytes:\n" + d.source;
    if (analyse(d.source).erreurs != 0)
        return "the verifier finds errors in the disassembly:\n" + d.source;
    if (desassemble(a.machine).source != d.source)
        return "disassembling again gives another text";
    return "";
}

std::string listage_et_relecture(std::string_view texte)
{
    const assemblage a = assemble_texte(texte);
    if (a.probleme)
        return "";
    const std::string ecart = liste_egale_machine(texte);
    return ecart.empty() ? aller_retour(a.machine) : ecart;
}

std::string desassemblage_sur(const std::string& octets)
{
    const desassemblage d = desassemble(octets);
    if (d.reussi)
        return aller_retour(octets);
    for (const char* debut : {"fichier trop court : ", "l'en-tete annonce ", "octet $", "instruction "})
        if (d.erreur.rfind(debut, 0) == 0)
            return "";
    return "an unknown refusal: " + d.erreur;
}

std::string empreinte(std::string_view texte)
{
    std::ostringstream e;
    options_analyse options;
    options.jetons = true;
    const source_analysee a = analyse(texte, options);
    ecrit_messages(e, "f.qn", texte, a, false);
    e << resume("f.qn", a.erreurs, a.avertissements) << "\n";
    for (const jeton_lu& j : a.jetons)
        e << int(j.sorte) << ':' << j.debut << '-' << j.fin << ' ';
    e << "\n";
    for (std::size_t i = 0; i < a.resolue.adresses.size(); ++i)
        e << a.resolue.adresses[i] << '/' << a.resolue.etiquette_de[i] << '/' << int(a.codes[i].taille) << ' ';
    e << "\n";
    for (const etiquette_definie& l : a.resolue.etiquettes)
        e << l.nom << l.adresse << '@' << l.entree << 'x' << l.utilisations << ' ';
    e << "\n";
    if (a.erreurs == 0)
        liste(e, texte, a);
    std::ostringstream trace;
    const assemblage q = assemble_texte(texte, &trace);
    e << trace.str();
    if (q.probleme) {
        e << message_quarn(*q.probleme) << '\n';
    } else {
        for (const char c : q.machine)
            e << int(static_cast<unsigned char>(c)) << ' ';
        e << '\n' << desassemble(q.machine).source;
    }
    return e.str();
}

std::string deplie(std::string_view entree)
{
    static constexpr std::string_view marque("\x01\xff\x01\xff", 4);
    const std::size_t ici = entree.find(marque);
    if (ici == std::string_view::npos || ici + 6 > entree.size())
        return std::string(entree);
    std::string texte(entree.substr(0, ici));
    texte.append(16370 + static_cast<unsigned char>(entree[ici + 5]) % 32, entree[ici + 4]);
    texte.append(entree.substr(ici + 6));
    return texte;
}

namespace {

const std::array<const char*, 30> mots_cles = {
    "PUSH", "PUSHI", "POP", "DUP", "SWAP", "DROP", "OVER", "ROLL", "ADD", "SUB", "NEG", "MULT", "CMP", "AND", "OR",
    "XOR", "NOT", "ASR", "LSR", "LSL", "BEQZ", "BNEZ", "BLTZ", "BGEZ", "BC", "BNC", "BT", "NOP", "ORG", "END"};
const std::array<const char*, 6> etiquettes = {"debut", "fin", "boucle", "x", "Fin", "_3"};
const std::array<const char*, 14> intrus = {"@", ";", "#", "\r", std::string_view("\0", 1).data(), "\xe9", "\"",
                                            "-", "$", "%", ":", "/", "0x1F", "--5"};

int tirage(std::mt19937& alea, int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(alea);
}

std::string casse(std::string mot, std::mt19937& alea)
{
    const int forme = tirage(alea, 20);
    for (std::size_t i = 0; i < mot.size(); ++i) {
        const char c = mot[i];
        if (forme < 6 || (forme == 19 && i > 0))
            mot[i] = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return mot;
}

std::string nombre(std::mt19937& alea)
{
    const long valeur = tirage(alea, 4) == 0 ? tirage(alea, 1 << 20) : tirage(alea, 300);
    switch (tirage(alea, 7)) {
    case 0: return "-" + std::to_string(valeur);
    case 1: {
        char texte[16];
        std::snprintf(texte, sizeof texte, "$%lX", valeur);
        return texte;
    }
    case 2: {
        std::string bits;
        for (long v = valeur; v > 0; v /= 2)
            bits.insert(bits.begin(), char('0' + v % 2));
        return "%" + (bits.empty() ? std::string("0") : bits);
    }
    case 3: return std::to_string(valeur) + (tirage(alea, 2) ? "A" : "_");
    default: return std::to_string(valeur);
    }
}

std::string enonce_engendre(std::mt19937& alea)
{
    std::string ligne = tirage(alea, 4) == 0 ? "  " : "";
    switch (tirage(alea, 20)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: {
        ligne += casse(mots_cles[std::size_t(tirage(alea, 28))], alea);
        const int operande = tirage(alea, 4);
        if (operande == 1)
            ligne += " " + nombre(alea);
        else if (operande == 2)
            ligne += std::string(" ") + etiquettes[std::size_t(tirage(alea, 6))] + (tirage(alea, 20) ? ":" : "");
        break;
    }
    case 4:
    case 15:
    case 16:
        ligne += std::string(etiquettes[std::size_t(tirage(alea, 6))]) + ":";
        if (tirage(alea, 12) == 0)
            ligne += " DUP";
        break;
    case 5:
        ligne += "ORG " + (tirage(alea, 5) ? nombre(alea) : std::string("fin:"));
        break;
    case 6:
        ligne += tirage(alea, 4) ? "/* commentaire */" : "/* mal-forme */";
        break;
    case 7:
        ligne += intrus[std::size_t(tirage(alea, int(intrus.size())))];
        break;
    case 8:
        ligne += "PUSH 1 2";
        break;
    default:
        break;
    }
    if (tirage(alea, 5) == 0)
        ligne += " /* note */";
    return ligne;
}

}  // namespace

std::string source_engendree(std::mt19937& alea)
{
    std::string texte;
    const int n = tirage(alea, 25);
    for (int i = 0; i < n; ++i) {
        texte += enonce_engendre(alea);
        texte += tirage(alea, 8) == 0 ? '\t' : '\n';
    }
    switch (tirage(alea, 6)) {
    case 0: break;  // no END
    case 1: texte += "END"; break;
    case 2: texte += "END\n" + enonce_engendre(alea) + "\n"; break;
    default: texte += "END\n"; break;
    }
    return texte;
}

std::string source_mutee(std::string texte, std::mt19937& alea)
{
    const int n = 1 + tirage(alea, 4);
    for (int i = 0; i < n; ++i) {
        const std::size_t p = texte.empty() ? 0 : std::size_t(tirage(alea, int(texte.size())));
        switch (tirage(alea, 5)) {
        case 0:
            texte.erase(p, std::size_t(1 + tirage(alea, 8)));
            break;
        case 1:
            if (!texte.empty())
                texte[p] = char(tirage(alea, 256));
            break;
        case 2:
            texte.insert(p, std::string(1, " \t\n:$%-/*_aZ"[tirage(alea, 13)]));
            break;
        case 3:
            texte.insert(p, std::string(" ") + casse(mots_cles[std::size_t(tirage(alea, 30))], alea) + " ");
            break;
        default: {
            const std::size_t debut = texte.rfind('\n', p);
            const std::size_t fin = texte.find('\n', p);
            const std::size_t a = debut == std::string::npos ? 0 : debut + 1;
            const std::size_t b = fin == std::string::npos ? texte.size() : fin + 1;
            texte.insert(a, texte.substr(a, b - a));
            break;
        }
        }
    }
    return texte;
}

namespace {

source_analysee avec_jetons(std::string_view texte)
{
    options_analyse o;
    o.jetons = true;
    return analyse(texte, o);
}

std::vector<std::string> commentaires(std::string_view texte, const source_analysee& a)
{
    std::vector<std::string> c;
    for (const jeton_lu& j : a.jetons)
        if (j.sorte == sorte_jeton::commentaire)
            c.emplace_back(texte.substr(std::size_t(j.debut), std::size_t(j.fin - j.debut)));
    return c;
}

std::vector<sorte_message> sortes(const source_analysee& a)
{
    std::vector<sorte_message> s;
    for (const message& m : a.messages)
        s.push_back(m.sorte);
    return s;
}

}  // namespace

std::string mise_en_page_fidele(std::string_view texte)
{
    const source_analysee a = avec_jetons(texte);
    if (a.erreurs > 0)
        return "";
    for (const bool minuscules : {false, true}) {
        options_formatage options;
        options.minuscules = minuscules;
        const std::string f = formate(texte, a, options);
        std::ostringstream en_blocs;
        formate(en_blocs, texte, a, options);
        if (en_blocs.str() != f)
            return "written to a stream, the layout differs:\n" + en_blocs.str();
        // Each line of the layout with the start of the source line it
        // comes from (range formatting keeps the lines of a range by it): a
        // comment alone stands in its source line.
        std::vector<long> origines;
        if (formate(texte, a, options, &origines) != f)
            return "with the origins of its lines, the layout differs:\n" + f;
        // (What follows END, kept as it is, counts as END's line.)
        std::size_t avant_reste = f.size();
        if (a.fin_atteinte) {
            const std::string_view reste = texte.substr(std::size_t(a.apres_fin));
            avant_reste -= reste.size() + (reste.empty() || reste.back() != '\n' ? 1 : 0);
        }
        const std::size_t lignes = std::size_t(std::count(f.begin(), f.begin() + long(avant_reste), '\n'))
                                   + (a.fin_atteinte ? 1 : 0);
        if (origines.size() != lignes)
            return "not one origin per line of the layout:\n" + f;
        std::size_t debut_ligne = 0;
        for (std::size_t i = 0; i < origines.size(); ++i) {
            const std::size_t fin_ligne = f.find('\n', debut_ligne);
            const std::string ligne = f.substr(debut_ligne, fin_ligne - debut_ligne);
            debut_ligne = fin_ligne + 1;
            const long o = origines[i];
            if (o < 0 || std::size_t(o) > texte.size() || (o > 0 && texte[std::size_t(o - 1)] != '\n')
                || (i > 0 && o < origines[i - 1]))
                return "line " + std::to_string(i + 1) + " of the layout has no source line for origin:\n" + f;
            const std::size_t fin_source = std::min(texte.find('\n', std::size_t(o)), texte.size());
            if (ligne.rfind("/*", 0) == 0
                && texte.substr(std::size_t(o), fin_source - std::size_t(o)).find(ligne) == std::string_view::npos)
                return "the comment of line " + std::to_string(i + 1) + " is not in its source line:\n" + f;
        }
        // The statements alone, runs of empty ones grouped, give the same.
        options_analyse sans_jetons;
        if (formate(texte, analyse(texte, sans_jetons), options) != f)
            return "laid out from the statements alone, it differs:\n" + f;
        const source_analysee b = avec_jetons(f);
        if (b.erreurs > 0)
            return "the layout has errors:\n" + f;
        if (formate(f, b, options) != f)
            return "laid out twice, it changes:\n" + f + "\n--- then ---\n" + formate(f, b, options);
        const assemblage avant = assemble_texte(texte), apres = assemble_texte(f);
        if (avant.machine != apres.machine || avant.probleme.has_value() != apres.probleme.has_value())
            return "quarn assembles the layout otherwise:\n" + f;
        if (sortes(a) != sortes(b))
            return "the verifier's messages change kind or order:\n" + f;
        if (commentaires(texte, a) != commentaires(f, b))
            return "the comments change:\n" + f;
        const std::size_t fin = b.fin_atteinte ? std::size_t(b.apres_fin) : f.size();
        if (f.substr(0, fin).find('\t') != std::string::npos)
            return "a tab stands before END:\n" + f;
        if (a.fin_atteinte && f.substr(fin, texte.size() - std::size_t(a.apres_fin)) != texte.substr(std::size_t(a.apres_fin)))
            return "what follows END changes:\n" + f;
    }
    return "";
}
