#include "modele/analyse.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <iostream>
#include <istream>

#include "modele/lex_pile.h"
#include "modele/source.h"
#include "util/formspp.h"

std::unique_ptr<pile_tpen_fichier> parse(const std::string& fname)
{
    std::unique_ptr<pile_tpen_fichier> resu;
    const std::string nomf_log = fname + ".log";
    const std::string nomf_pile = fname + ".qn";

    source_texte f_pile;
    const bool lisible = f_pile.ouvre(nomf_pile);
    std::fstream f_log(nomf_log, std::ios::out | std::ios::trunc);
    if (lisible) {
        std::istream entree(&f_pile);
        std::unique_ptr<pileFlexLexer> ppile_lexer;
        if (f_pile.regulier())
            ppile_lexer = std::make_unique<pile_lexer_fichier>(&entree, &f_log);
        else
            ppile_lexer = std::make_unique<pileFlexLexer>(&entree, &f_log);
        class_pile_parser pileparser;
        pileparser.plexer = ppile_lexer.get();
        pileparser.parse(f_log);
        resu.reset(pileparser.pmodule_parse);
    } else {
        signale(std::cerr, "FICHIER non trouve !");
    }
    f_log.close();
    return resu;
}

namespace {

// Hands every problem on with its offsets in the source.
class rapport_en_source : public rapporteur {
public:
    rapport_en_source(rapporteur& suite, const pile_vers_source& source) : suite_(suite), source_(source) {}
    void signale(const diagnostic& d) override
    {
        diagnostic en_source = d;
        en_source.position = source_.source(d.position);
        en_source.debut_enonce = source_.source(d.debut_enonce);
        suite_.signale(en_source);
    }

private:
    rapporteur& suite_;
    const pile_vers_source& source_;
};

// The scanner on a text in memory, with what the problems and the places
// need to give offsets in that text.
struct lecture_en_memoire {
    explicit lecture_en_memoire(std::string_view texte, rapporteur& rapport)
        : tampon(texte), entree(&tampon), lexer(&entree, &sortie), en_source(rapport, lexer)
    {
        lexer.garde_raccourcis = true;
    }

    // The parser takes offsets of the source.
    void relie(class_pile_parser& parser)
    {
        parser.plexer = &lexer;
        parser.vers_source = &lexer;
    }

    tampon_memoire tampon;
    std::istream entree;
    std::ostream sortie{nullptr};
    pile_lexer_fichier lexer;
    rapport_en_source en_source;
};

}  // namespace

analyse_source analyse_texte(std::string_view texte, rapporteur& rapport)
{
    analyse_source resultat;
    lecture_en_memoire lecture(texte, rapport);
    class_pile_parser parser;
    lecture.relie(parser);
    parser.places = &resultat.places;
    const rapport_actif actif(lecture.en_source);
    int statut = 1;
    try {
        statut = parser.parse_sans_trace();
    } catch (const analyse_interrompue&) {
        resultat.interrompue = true;
    }
    std::unique_ptr<pile_tpen_fichier> programme(parser.pmodule_parse);
    if (programme == nullptr)
        programme = std::make_unique<pile_tpen_fichier>(std::move(parser.lignes));
    resultat.programme = std::move(programme);
    resultat.apres_fin = parser.apres_fin;
    resultat.fin_atteinte = parser.apres_fin >= 0;
    // The input ended inside a statement in error: the parse stops there
    // without a word, but the program still lacks its END.
    if (statut != 0 && !resultat.interrompue && parser.dernier_jeton == 0 && !parser.fin_manquante_signalee) {
        diagnostic d(probleme::fin_manquante);
        d.ligne = pilelineno;
        d.position = long(texte.size());
        d.debut_enonce = lecture.lexer.source(parser.enonce.debut);
        rapport.signale(d);
    }
    return resultat;
}

namespace {

// Keeps the first problem and stops the work there, as quarn's reporter
// does, but without ending the process.
class premier_seulement : public rapporteur {
public:
    void signale(const diagnostic& d) override
    {
        premier = d;
        throw analyse_interrompue{};
    }
    std::optional<diagnostic> premier;
};

}  // namespace

assemblage assemble_texte(std::string_view texte)
{
    assemblage resultat;
    premier_seulement rapport;
    lecture_en_memoire lecture(texte, rapport);
    std::ostream trace(nullptr);
    class_pile_parser parser;
    lecture.relie(parser);
    std::deque<pile_place> places;
    parser.places = &places;
    const rapport_actif actif(lecture.en_source);
    std::unique_ptr<pile_tpen_fichier> programme;
    try {
        parser.parse(trace);
        programme.reset(parser.pmodule_parse);
        programme->replace(rapport);
        programme->controle_taille(rapport);
        resultat.machine = programme->image_machine();
    } catch (const analyse_interrompue&) {
        if (rapport.premier && rapport.premier->enonce >= 0) {
            const long entree = programme->lignes().entree_de(rapport.premier->enonce);
            rapport.premier->debut_enonce = places[std::size_t(entree)].debut;
        }
    }
    resultat.probleme = rapport.premier;
    return resultat;
}

std::optional<diagnostic> premier_probleme(std::string_view texte)
{
    return assemble_texte(texte).probleme;
}
