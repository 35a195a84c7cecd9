#include "modele/analyse.h"

#include <fstream>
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

analyse_source analyse_texte(const std::string& texte, rapporteur& rapport)
{
    analyse_source resultat;
    tampon_memoire tampon(texte);
    std::istream entree(&tampon);
    std::ostream sortie(nullptr);
    pile_lexer_fichier lexer(&entree, &sortie);
    class_pile_parser parser;
    parser.plexer = &lexer;
    parser.places = &resultat.places;
    const rapport_actif actif(rapport);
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
    if (resultat.fin_atteinte)
        resultat.place_fin = parser.enonce;
    // The input ended inside a statement in error: the parse stops there
    // without a word, but the program still lacks its END.
    if (statut != 0 && !resultat.interrompue && parser.dernier_jeton == 0 && !parser.fin_manquante_signalee) {
        diagnostic d(probleme::fin_manquante);
        d.ligne = pilelineno;
        d.position = long(texte.size());
        d.debut_enonce = parser.enonce.debut;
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

assemblage assemble_texte(const std::string& texte)
{
    assemblage resultat;
    premier_seulement rapport;
    tampon_memoire tampon(texte);
    std::istream entree(&tampon);
    std::ostream trace(nullptr);
    pile_lexer_fichier lexer(&entree, &trace);
    class_pile_parser parser;
    parser.plexer = &lexer;
    std::vector<pile_place> places;
    parser.places = &places;
    const rapport_actif actif(rapport);
    try {
        parser.parse(trace);
        const std::unique_ptr<pile_tpen_fichier> programme(parser.pmodule_parse);
        programme->replace(rapport);
        programme->controle_taille(rapport);
        resultat.machine = programme->image_machine();
    } catch (const analyse_interrompue&) {
        if (rapport.premier && rapport.premier->enonce >= 0)
            rapport.premier->debut_enonce = places[std::size_t(rapport.premier->enonce)].debut;
    }
    resultat.probleme = rapport.premier;
    return resultat;
}

std::optional<diagnostic> premier_probleme(const std::string& texte)
{
    return assemble_texte(texte).probleme;
}
