/*
 * Computes what the tools show of a source held in memory and, separately, what quarn's own
 * assembly makes of it. For the first, analyse parses into a list of statements, checks them or,
 * when the scanner gave up, only resolves their labels, and then encodes each instruction and
 * builds the machine file from those bytes. For the second, assemble_texte runs a traced parse,
 * label replacement, the size check and the encoding, each step depending on no problem having
 * been recorded before it. Both read the text through the same in-memory scanner setup.
 */
#include "modele/analyse.h"

#include <cstring>
#include <istream>
#include <sstream>

#include "modele/lecture_par_blocs.h"
#include "modele/verification.h"
#include "parse_pile.hpp"

const char* nom_sorte(sorte_message s)
{
    // There is a case for each enumerator and no default, so a compiler that warns about unhandled
    // enumerators can point out a forgotten one; "?" is reached only by a value outside the
    // enumeration.
    switch (s) {
    case sorte_message::caractere_inconnu: return "caractere-inconnu";
    case sorte_message::syntaxe: return "syntaxe";
    case sorte_message::fin_manquante: return "fin-manquante";
    case sorte_message::jeton_trop_long: return "jeton-trop-long";
    case sorte_message::lecture_interrompue: return "lecture-interrompue";
    case sorte_message::etiquette_double: return "etiquette-double";
    case sorte_message::premiere_definition: return "premiere-definition";
    case sorte_message::etiquette_introuvable: return "etiquette-introuvable";
    case sorte_message::programme_trop_long: return "programme-trop-long";
    case sorte_message::operande_manquante: return "operande-manquante";
    case sorte_message::operande_ignoree: return "operande-ignoree";
    case sorte_message::adresse_tronquee: return "adresse-tronquee";
    case sorte_message::valeur_tronquee: return "valeur-tronquee";
    case sorte_message::chiffre_hors_base: return "chiffre-hors-base";
    case sorte_message::org_apres_code: return "org-apres-code";
    case sorte_message::org_sans_adresse: return "org-sans-adresse";
    case sorte_message::org_etiquette: return "org-etiquette";
    case sorte_message::org_hors_limites: return "org-hors-limites";
    case sorte_message::code_au_dela: return "code-au-dela";
    case sorte_message::etiquette_au_dela: return "etiquette-au-dela";
    case sorte_message::etiquette_inutile: return "etiquette-inutile";
    case sorte_message::texte_apres_end: return "texte-apres-end";
    }
    return "?";
}

namespace {

// The scanner's fast path over a text in memory, offsets mapped back to it.
struct lecture_en_memoire {
    lecture_en_memoire(std::string_view texte, rapporteur& rapport)
        : tampon(texte), entree(&tampon), lexer(&entree, &sortie, rapport)
    {
        lexer.garde_raccourcis = true;
    }

    // Members are built in declaration order: entree takes the address of tampon, and lexer those
    // of entree and sortie, so lexer must stay last.
    tampon_memoire tampon;
    std::istream entree;
    std::ostream sortie{nullptr};
    pile_lexer_fichier lexer;
};

// Drops what it is told, for a resolution wanted only for its result.
class silencieux : public rapporteur {
public:
    bool signale(const diagnostic&) override { return true; }
};

}  // namespace

source_analysee analyse(std::string_view texte, const options_analyse& options)
{
    source_analysee a;
    // Each of these objects is built on the one before: the scanner reports to faits, which
    // reports through r into a. Their order of declaration therefore matters.
    redaction r(texte, a, options.limite_erreurs, options.recepteur);
    faits_d_analyse faits(r);
    lecture_en_memoire lecture(texte, faits);
    pile_lexer_fichier& lexer = lecture.lexer;
    if (options.jetons)
        lexer.garde_jetons(&a.jetons);
    else
        lexer.regroupe_lignes_vides = true;  // their comments are then no token
    class_pile_parser parser;
    parser.plexer = &lexer;
    // Room for a statement every 16 characters at once (a program of
    // instructions has one every 18 or so; commented lines fold into
    // runs), rather than in ever larger copies.
    a.enonces.reserve(texte.size() / 16 + 16);
    parser.enonces = &a.enonces;
    parser.garde_lignes = false;
    const int statut = parser.parse_sans_trace();
    // The parse leaves its module to the caller, who must free it even though only the statements
    // are used here.
    delete parser.pmodule_parse;  // (the records were not kept)
    a.interrompue = lexer.arrete();
    a.apres_fin = parser.apres_fin;
    a.fin_atteinte = parser.apres_fin >= 0;
    // The input ended inside a statement in error: the parse stops there
    // without a word, but the program still lacks its END.
    if (statut != 0 && !a.interrompue && parser.dernier_jeton == 0 && !parser.fin_manquante_signalee) {
        // fin_manquante_signalee keeps the missing END from being reported twice, and
        // dernier_jeton == 0 limits this to a parse that failed at the end of the input.
        diagnostic d(probleme::fin_manquante);
        d.ligne = lexer.lineno();
        // One past the last byte: in a text of 40 bytes, the position is 40.
        d.position = long(texte.size());
        d.debut_enonce = lexer.source(parser.en_cours.debut);
        faits.signale(d);
    }

    faits.range_etiquettes_perdues();
    if (a.interrompue) {  // the rest is unchecked, but everything still has its place
        silencieux rien;
        // The encoding below reads a.resolue even for an interrupted source, so it has to be
        // filled on this path as well.
        a.resolue = resout(a.enonces, texte, rien);
    } else {
        verifie_programme(r, faits, options.avertissements);
    }
    // Without codes, the machine file stays unset even for a source without errors; r is still
    // closed on this way out.
    if (!options.codes) {
        r.termine();
        return a;
    }
    // codes runs parallel to enonces, one entry per statement under the same index. Entries of
    // other kinds keep size 0, so the callback below can look up any statement by its number.
    a.codes.resize(a.enonces.size());
    for (std::size_t e = 0; e < a.enonces.size(); ++e) {
        const enonce& l = a.enonces[e];
        if (l.genre == LIGNE_INSTRUCTION) {
            code_enonce& c = a.codes[e];
            c.taille = static_cast<unsigned char>(
                code_instruction(l.inst, valeur_encodee(l, long(e), a.resolue, texte), c.octets));
        }
    }
    // The machine file packs the bytes just made (room for three is
    // always left at its end).
    if (a.erreurs == 0)
        a.fichier_machine = fichier_machine_de(
            a.enonces, texte,
            [&a](long e, const enonce&, unsigned char* octets) {
                // The copy has a fixed length of three bytes, whatever the instruction's size; the
                // returned size tells how many count. A one-byte instruction copies three and
                // returns 1.
                const code_enonce& c = a.codes[std::size_t(e)];
                std::memcpy(octets, c.octets, sizeof c.octets);
                return int(c.taille);
            },
            &a.base);
    r.termine();
    return a;
}

assemblage assemble_texte(std::string_view texte, std::ostream* trace)
{
    assemblage resultat;
    // Each step reports here, and trouve decides whether the next one runs.
    premier_probleme_seul rapport;
    lecture_en_memoire lecture(texte, rapport);
    class_pile_parser parser;
    parser.plexer = &lecture.lexer;
    std::vector<enonce> enonces;  // for the statements' starts
    parser.enonces = &enonces;
    // A stream without a buffer discards what is written, so the same traced parse runs whether or
    // not a log is wanted.
    std::ostream sans_trace(nullptr);
    parser.parse(trace != nullptr ? *trace : sans_trace);
    // Takes ownership at once, so the module is freed on every path, including after a failed
    // parse.
    const std::unique_ptr<pile_tpen_fichier> programme(parser.pmodule_parse);
    if (!rapport.trouve && programme != nullptr) {
        programme->replace(rapport);
        // replace may just have recorded a problem, hence the second look at trouve; the size
        // check reports through the same object, and nothing is encoded unless it succeeds.
        if (!rapport.trouve && programme->controle_taille(rapport)) {
            std::ostringstream image, rapport_machine;
            programme->put_machine(image, rapport_machine);
            resultat.machine = image.str();
            resultat.rapport = rapport_machine.str();
        }
    }
    if (rapport.trouve) {
        resultat.probleme = rapport.premier;
        // A negative enonce means that the problem names no statement. Otherwise it is a rank,
        // which entree_de_rang turns into an index, since one entry can stand for a whole run of
        // empty statements.
        if (rapport.premier.enonce >= 0)
            resultat.probleme->debut_enonce = enonces[std::size_t(entree_de_rang(enonces, rapport.premier.enonce))].place.debut;
    }
    return resultat;
}

std::optional<diagnostic> premier_probleme(std::string_view texte)
{
    // This is the full assembly, encoding included, with the machine file thrown away; a caller
    // that needs both should call assemble_texte once.
    return assemble_texte(texte).probleme;
}
