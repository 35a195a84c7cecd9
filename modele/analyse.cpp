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

// The offset in the source of an offset in the text the scanner read,
// where comments were shortened before it.
class vers_la_source {
public:
    explicit vers_la_source(const std::vector<pile_lexer_fichier::raccourci>& raccourcis) : raccourcis_(raccourcis) {}

    long operator()(long position) const
    {
        if (position < 0)
            return position;
        const auto apres = std::upper_bound(raccourcis_.begin(), raccourcis_.end(), position,
                                            [](long p, const pile_lexer_fichier::raccourci& r) { return p < r.position; });
        return apres == raccourcis_.begin() ? position : position + std::prev(apres)->retires;
    }

    void place(pile_place& p) const
    {
        p.debut = (*this)(p.debut);
        p.fin = (*this)(p.fin);
        p.jeton = (*this)(p.jeton);
        p.operande = (*this)(p.operande);
    }

    // The places of a parse, in the order of their offsets: one walk along
    // the shortenings.
    void places(std::vector<pile_place>& places) const
    {
        auto suivant = raccourcis_.begin();
        long retires = 0;
        auto vers = [&](long& position) {
            if (position < 0)
                return;
            while (suivant != raccourcis_.end() && suivant->position <= position)
                retires = (suivant++)->retires;
            position += retires;
        };
        for (pile_place& p : places) {
            vers(p.debut);
            vers(p.jeton);
            vers(p.operande);
            vers(p.fin);
        }
    }

private:
    const std::vector<pile_lexer_fichier::raccourci>& raccourcis_;
};

// Hands every problem on with its offsets in the source.
class rapport_en_source : public rapporteur {
public:
    rapport_en_source(rapporteur& suite, const vers_la_source& source) : suite_(suite), source_(source) {}
    void signale(const diagnostic& d) override
    {
        diagnostic en_source = d;
        en_source.position = source_(d.position);
        en_source.debut_enonce = source_(d.debut_enonce);
        suite_.signale(en_source);
    }

private:
    rapporteur& suite_;
    const vers_la_source& source_;
};

// The scanner on a text in memory, with what the problems and the places
// need to give offsets in that text.
struct lecture_en_memoire {
    explicit lecture_en_memoire(const std::string& texte, rapporteur& rapport)
        : tampon(texte), entree(&tampon), lexer(&entree, &sortie), source(raccourcis), en_source(rapport, source)
    {
        lexer.raccourcis = &raccourcis;
    }

    tampon_memoire tampon;
    std::istream entree;
    std::ostream sortie{nullptr};
    pile_lexer_fichier lexer;
    std::vector<pile_lexer_fichier::raccourci> raccourcis;
    vers_la_source source;
    rapport_en_source en_source;
};

}  // namespace

analyse_source analyse_texte(const std::string& texte, rapporteur& rapport)
{
    analyse_source resultat;
    lecture_en_memoire lecture(texte, rapport);
    const vers_la_source& source = lecture.source;
    rapport_en_source& en_source = lecture.en_source;
    class_pile_parser parser;
    parser.plexer = &lecture.lexer;
    parser.places = &resultat.places;
    const rapport_actif actif(en_source);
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
    source.places(resultat.places);
    resultat.apres_fin = source(parser.apres_fin);
    resultat.fin_atteinte = parser.apres_fin >= 0;
    if (resultat.fin_atteinte) {
        resultat.place_fin = parser.enonce;
        source.place(resultat.place_fin);
    }
    // The input ended inside a statement in error: the parse stops there
    // without a word, but the program still lacks its END.
    if (statut != 0 && !resultat.interrompue && parser.dernier_jeton == 0 && !parser.fin_manquante_signalee) {
        diagnostic d(probleme::fin_manquante);
        d.ligne = pilelineno;
        d.position = long(texte.size());
        d.debut_enonce = source(parser.enonce.debut);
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
    lecture_en_memoire lecture(texte, rapport);
    std::ostream trace(nullptr);
    class_pile_parser parser;
    parser.plexer = &lecture.lexer;
    std::vector<pile_place> places;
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
            rapport.premier->debut_enonce = lecture.source(places[std::size_t(entree)].debut);
        }
    }
    resultat.probleme = rapport.premier;
    return resultat;
}

std::optional<diagnostic> premier_probleme(const std::string& texte)
{
    return assemble_texte(texte).probleme;
}
