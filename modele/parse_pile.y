/* The grammar of the assembly language, its trace and its syntax errors.
 *
 * A bison LALR(1) grammar over the tokens of lex_pile.l. One record per
 * source line goes into a list; at END the list becomes the assembled
 * program, at once and without reading any further token. Every reduction
 * writes one trace line to the log of the run; the numbers of the trace
 * (law, sublaw) are part of the log's format and are irregular on purpose.
 *
 * Default reductions matter here: wherever the parser can decide without a
 * look-ahead it reduces without asking the scanner, which fixes the order of
 * the trace lines, the line numbers of the records and the token text that
 * the actions copy.
 *
 * A syntax error goes to the parse's reporter. quarn's asks to stop there,
 * as the first error always ended its run, and the parse then ends as if
 * the input had, with no further trace; a tool's lets the parse go on: the
 * error rules drop the statement up to its line end (or up to an END,
 * which ends the program) and the check resumes at the next statement.
 *
 * The semantic values point into the parser object (the list, the record,
 * the operand), never to memory of their own: a parse that stops half-way
 * leaves nothing behind.
 *
 * The trace is buffered; every report flushes it first, so the log always
 * holds every step up to an error.
 *
 * Everything a parse needs lives in its class_pile_parser and its scanner;
 * ppile_parser points at the parse under way for the actions, and is put
 * back as it was when the parse ends.
 */
%code requires {
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/enonces.h"
#include "modele/pile.h"

class pileFlexLexer;

// The context of one parse: the scanner it reads, the stream of its trace,
// where its problems go and the program it builds.
class class_pile_parser {
public:
    class_pile_parser() = default;
    class_pile_parser(const class_pile_parser&) = delete;
    class_pile_parser& operator=(const class_pile_parser&) = delete;

    // Parses the whole source up to END, tracing every step to f; returns
    // 0, with the program in pmodule_parse, or non-zero when the reporter
    // asked to stop (quarn's stops at the first problem) or the input
    // ended before END.
    int parse(std::ostream& f);
    // The same parse without a trace, for the tools: returns 0 when END
    // was reached (errors or not), 1 otherwise.
    int parse_sans_trace();
    int numero_ligne();

    int explain_param = 0;                     // non-zero: write the trace
    std::ostream* parse_os = nullptr;          // the trace stream (the log)
    pileFlexLexer* plexer = nullptr;           // set by the caller
    pile_tpen_fichier* pmodule_parse = nullptr;  // the result, the caller's to free

    // Where the problems go; the scanner's reporter when not set.
    rapporteur* rapport = nullptr;
    // When set, the statements as the analysis keeps them, with their
    // places, one per entry of the list of lines; with garde_lignes false,
    // the statements alone, the list of records left empty.
    std::vector<enonce>* enonces = nullptr;
    bool garde_lignes = true;

    // The parse's own storage, which the semantic values point into.
    pile_lignes lignes;
    pile_tpe_ligne ligne{0, 0, 0, ""};
    int ligne_vide = 0;  // the counter of an empty line (no record of its own)
    pile_place place_ligne;  // the place of the line being added
    enonce enonce_ligne{};   // and the statement
    std::string operande;
    int longueur_operande = 0;

    // The trace waiting to reach parse_os: whole lines, written out in
    // large blocks when the buffer fills, before every report and at the
    // end of the parse.
    static constexpr std::size_t taille_trace = std::size_t(1) << 16;
    std::unique_ptr<char[]> trace_tampon;
    std::size_t trace_taille = 0;
    void vide_trace();

    // The statement being read with its first token, and the last one
    // ended by a line end, in offsets of the text the scanner reads.
    pile_place en_cours;
    int code_enonce = 0;
    pile_place enonce_lu;
    int dernier_jeton = -1;  // the token last read (0: end of input)
    long apres_fin = -1;     // the offset just past END, once it was read
    bool fin_manquante_signalee = false;
    bool arrete = false;     // the reporter asked to stop
    // The parser has just added a line to the program and waits for the
    // first token of the next statement.
    bool debut_de_ligne = false;

    // A problem of the scanner or the grammar: the trace so far reaches the
    // log, the statement's start is filled in, then the reporter hears of
    // it. Returns whether the parse goes on.
    bool signale(diagnostic d);

private:
    // What the scanner reports goes through signale().
    class relais : public rapporteur {
    public:
        explicit relais(class_pile_parser& p) : p_(p) {}
        bool signale(const diagnostic& d) override { return p_.signale(d); }

    private:
        class_pile_parser& p_;
    };
    int analyse();
};

// The parser that is running (one parse at a time per thread of work;
// set and put back around each parse).
extern class_pile_parser* ppile_parser;

void pile_debuger_law(int law, int sublaw, const char* explication, int explain, std::ostream& os);
}

%code {
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

#include "modele/lex_pile.h"
#include "util/Stringpp.h"

class_pile_parser* ppile_parser = nullptr;

int pilelex(YYSTYPE*);
void pileerror(const char*);

namespace {

// The trace lines of fixed text, prepared once in the log's format, each
// in a slot of fixed size that is copied whole: the copy is then a few
// moves, and only the line's own length counts.
constexpr std::size_t case_trace = 48;
struct ligne_preparee {
    char texte[case_trace] = {};
    std::size_t longueur = 0;
};

ligne_preparee prepare(int law, int sublaw, const char* explication)
{
    std::ostringstream ligne;
    pile_debuger_law(law, sublaw, explication, 1, ligne);
    ligne_preparee l;
    l.longueur = std::min(ligne.str().size(), case_trace);
    std::memcpy(l.texte, ligne.str().data(), l.longueur);
    return l;
}

enum loi {
    FIN_DU_PROGRAMME, LISTE_VIDE, AJOUTE_LIGNE, LIGNE_D_INSTRUCTION, LIGNE_DE_DIRECTIVE,
    LIGNE_D_ETIQUETTE, LIGNE_VIDE_AJOUTEE, AUCUNE_ADRESSE, ADRESSAGE_DIRECT, ADRESSE_ETIQUETTE, DIRECTIVE_ORG_LUE,
    NOMBRE_DE_LOIS
};

// An empty line's two steps always come together (its line, then its
// addition to the list, which follows at once): one write for both.
ligne_preparee deux_lignes(const ligne_preparee& a, const ligne_preparee& b)
{
    ligne_preparee l = a;
    std::memcpy(l.texte + a.longueur, b.texte, b.longueur);
    l.longueur += b.longueur;
    return l;
}

const std::array<ligne_preparee, NOMBRE_DE_LOIS> lignes_fixes = {
    prepare(0, 1, "parsing termine"),
    prepare(1, 1, "generation liste vide ligne"),
    prepare(1, 2, "ajoute ligne liste"),
    prepare(2, 1, "instruction"),
    prepare(2, 2, "directive"),
    prepare(2, 4, "ETIQUETTE"),
    deux_lignes(prepare(2, 5, "LIGNE VIDE"), prepare(1, 2, "ajoute ligne liste")),
    prepare(3, 1, "aucune adresse"),
    prepare(3, 2, "adressage direct"),
    prepare(3, 3, "etiquette"),
    prepare(5, 1, "directive ORG"),
};

// "instruction " and the mnemonic, for each instruction code, with the
// sublaw of its rule.
const std::array<ligne_preparee, jeu_instructions.size()> lignes_instruction = [] {
    const int sous_lois[jeu_instructions.size()] = {1, 3, 2, 4, 5, 6, 7, 8, 9, 10, 10, 11, 11, 12,
                                                    12, 17, 12, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    std::array<ligne_preparee, jeu_instructions.size()> lignes;
    for (const pile_instruction& i : jeu_instructions)
        lignes[std::size_t(i.code)] = prepare(4, sous_lois[i.code], (std::string("instruction ") + i.mnemonique).c_str());
    return lignes;
}();

void ecrit_trace(const ligne_preparee& l)
{
    class_pile_parser& p = *ppile_parser;
    if (!p.explain_param)
        return;
    if (p.trace_taille > class_pile_parser::taille_trace - case_trace)
        p.vide_trace();
    std::memcpy(p.trace_tampon.get() + p.trace_taille, l.texte, case_trace);
    p.trace_taille += l.longueur;
}

void trace(loi l)
{
    ecrit_trace(lignes_fixes[l]);
}

// "6 --> " or "7 --> " and the text of a number or a label.
void trace_texte(int law, const std::string& texte)
{
    class_pile_parser& p = *ppile_parser;
    if (!p.explain_param)
        return;
    const std::size_t longueur = 6 + texte.size() + 1;
    if (p.trace_taille + longueur > class_pile_parser::taille_trace)
        p.vide_trace();
    if (longueur > class_pile_parser::taille_trace) {  // a token of thousands of characters
        pile_debuger_law(law, 1, texte.c_str(), 1, *p.parse_os);
        return;
    }
    char* fin = p.trace_tampon.get() + p.trace_taille;
    std::memcpy(fin, law == 6 ? "6 --> " : "7 --> ", 6);
    std::memcpy(fin + 6, texte.data(), texte.size());
    fin[6 + texte.size()] = '\n';
    p.trace_taille += longueur;
}

int instruction_lue(int code)
{
    ecrit_trace(lignes_instruction[std::size_t(code)]);
    return code;
}

// The record of the line just ended by its line end token. An empty line,
// the commonest, gets no record of its own (ligne_vide): the list adds it
// by its counter, and the value is null.
pile_tpe_ligne* nouvelle_ligne(int tpe_ordre, int inst, const std::string* adresse)
{
    class_pile_parser& p = *ppile_parser;
    if (p.enonces != nullptr) {
        p.place_ligne = p.enonce_lu;
        if (tpe_ordre == LIGNE_ETIQUETTE)
            p.place_ligne.operande = -1;
        p.enonce_ligne = {std::uint8_t(tpe_ordre), std::uint8_t(inst), std::uint16_t(p.longueur_operande),
                          p.numero_ligne(), 1, {}};
    }
    if (p.garde_lignes)
        p.ligne = pile_tpe_ligne(p.numero_ligne(), tpe_ordre, inst, *adresse);
    return &p.ligne;
}

pile_tpe_ligne* ligne_vide()
{
    class_pile_parser& p = *ppile_parser;
    if (p.enonces != nullptr)
        p.place_ligne = p.enonce_lu;
    p.ligne_vide = p.numero_ligne();
    return nullptr;
}

// The line just read joins the list, and the statements with its place, in
// offsets of the source. (Inline: once per line.)
[[gnu::always_inline]] inline void ajoute(pile_lignes* lignes, pile_tpe_ligne* ligne)
{
    class_pile_parser& p = *ppile_parser;
    if (p.garde_lignes) {
        if (ligne != nullptr)
            lignes->push_back(std::move(*ligne));
        else
            lignes->ajoute_vide(p.ligne_vide);
    }
    if (p.enonces == nullptr)
        return;
    std::vector<enonce>& enonces = *p.enonces;
    // (A line that extends a run of empty statements has no place of its
    // own: most lines of a commented source.)
    if (ligne == nullptr && !enonces.empty() && enonces.back().genre == LIGNE_COMMENTAIRE) {
        ++enonces.back().repetitions;
        return;
    }
    pile_place& place = p.place_ligne;
    place.debut = std::int32_t(p.plexer->source(place.debut));
    place.jeton = place.jeton < 0 ? -1 : std::int32_t(p.plexer->source(place.jeton));
    place.operande = place.operande < 0 ? -1 : std::int32_t(p.plexer->source(place.operande));
    // Nothing before the statement under way will be asked for again
    // (said now and then: the shortenings kept are few either way).
    if (enonces.size() % 256 == 0)
        p.plexer->oublie_avant(p.en_cours.debut);
    if (ligne == nullptr)
        enonces.push_back({LIGNE_COMMENTAIRE, 2, 0, p.ligne_vide, 1, place});
    else {
        enonces.push_back(p.enonce_ligne);
        enonces.back().place = place;
    }
}

// The text of the token just read, a number or a label, as the operand.
// (The analysis keeps only its length: its text stays in the source.)
std::string* texte_lu()
{
    class_pile_parser& p = *ppile_parser;
    p.longueur_operande = p.plexer->YYLeng();
    if (p.garde_lignes || p.explain_param)
        p.operande.assign(p.plexer->YYText(), std::size_t(p.longueur_operande));
    p.en_cours.operande = std::int32_t(p.plexer->debut_jeton());
    return &p.operande;
}

std::string* sans_operande()
{
    ppile_parser->operande.clear();
    ppile_parser->longueur_operande = 0;
    return &ppile_parser->operande;
}

}  // namespace
}

%union {
    pile_lignes* u_pile_tpe_ligne_pliste;
    pile_tpe_ligne* u_ppile_tpe_ligne;
    std::string* u_pstring;
    int u_int;
}

%token TOKEN_NOUVLIGNE
%token TOKEN_PUSH
%token TOKEN_PUSHI
%token TOKEN_POP
%token TOKEN_DUP
%token TOKEN_SWAP
%token TOKEN_DROP
%token TOKEN_OVER
%token TOKEN_ROLL
%token TOKEN_ADD
%token TOKEN_SUB
%token TOKEN_MULT
%token TOKEN_NEG
%token TOKEN_CMP
%token TOKEN_AND
%token TOKEN_OR
%token TOKEN_XOR
%token TOKEN_NOT
%token TOKEN_ASR
%token TOKEN_LSR
%token TOKEN_LSL
%token TOKEN_BEQZ
%token TOKEN_BNEZ
%token TOKEN_BLTZ
%token TOKEN_BGEZ
%token TOKEN_BC
%token TOKEN_BNC
%token TOKEN_BT
%token TOKEN_NOP
%token TOKEN_ORG
%token TOKEN_END
%token TOKEN_COMMENTAIRE
%token TOKEN_ETIQUETTE
%token TOKEN_NOMBRE
%token TOKEN_OTHER

%type <u_pile_tpe_ligne_pliste> programme
%type <u_ppile_tpe_ligne> ligne
%type <u_pstring> adresse valeur etiquette
%type <u_int> instruction directive

%define api.pure full
%start entry
%expect 0

%%

entry
    : programme TOKEN_END
        {
            trace(FIN_DU_PROGRAMME);
            ppile_parser->apres_fin = ppile_parser->plexer->source(ppile_parser->plexer->fin_jeton());
            ppile_parser->pmodule_parse = new pile_tpen_fichier(std::move(*$1));
            YYACCEPT;
        }
    ;

programme
    : %empty
        {
            trace(LISTE_VIDE);
            ppile_parser->lignes.clear();
            ppile_parser->debut_de_ligne = true;
            $$ = &ppile_parser->lignes;
        }
    | programme ligne
        {
            if ($2 != nullptr)
                trace(AJOUTE_LIGNE);  // an empty line's is traced with its line
            ajoute($1, $2);
            ppile_parser->debut_de_ligne = true;
            $$ = $1;
        }
    | programme error TOKEN_NOUVLIGNE
        {
            // The statement in error is dropped; the next one is read afresh.
            yyerrok;
            ppile_parser->debut_de_ligne = true;
            $$ = $1;
        }
    ;

ligne
    : instruction adresse TOKEN_NOUVLIGNE
        { trace(LIGNE_D_INSTRUCTION); $$ = nouvelle_ligne(LIGNE_INSTRUCTION, $1, $2); }
    | directive adresse TOKEN_NOUVLIGNE
        { trace(LIGNE_DE_DIRECTIVE); $$ = nouvelle_ligne(LIGNE_DIRECTIVE, $1, $2); }
    | etiquette TOKEN_NOUVLIGNE
        { trace(LIGNE_D_ETIQUETTE); $$ = nouvelle_ligne(LIGNE_ETIQUETTE, 3, $1); }
    | TOKEN_NOUVLIGNE
        { trace(LIGNE_VIDE_AJOUTEE); $$ = ligne_vide(); }
    ;

adresse
    : %empty      { trace(AUCUNE_ADRESSE); $$ = sans_operande(); }
    | valeur      { trace(ADRESSAGE_DIRECT); $$ = $1; }
    | etiquette   { trace(ADRESSE_ETIQUETTE); $$ = $1; }
    ;

instruction
    : TOKEN_PUSH  { $$ = instruction_lue(0); }
    | TOKEN_POP   { $$ = instruction_lue(2); }
    | TOKEN_PUSHI { $$ = instruction_lue(1); }
    | TOKEN_DUP   { $$ = instruction_lue(3); }
    | TOKEN_SWAP  { $$ = instruction_lue(4); }
    | TOKEN_DROP  { $$ = instruction_lue(5); }
    | TOKEN_OVER  { $$ = instruction_lue(6); }
    | TOKEN_ROLL  { $$ = instruction_lue(7); }
    | TOKEN_ADD   { $$ = instruction_lue(8); }
    | TOKEN_SUB   { $$ = instruction_lue(9); }
    | TOKEN_NEG   { $$ = instruction_lue(10); }
    | TOKEN_MULT  { $$ = instruction_lue(11); }
    | TOKEN_CMP   { $$ = instruction_lue(12); }
    | TOKEN_AND   { $$ = instruction_lue(13); }
    | TOKEN_OR    { $$ = instruction_lue(14); }
    | TOKEN_XOR   { $$ = instruction_lue(15); }
    | TOKEN_NOT   { $$ = instruction_lue(16); }
    | TOKEN_ASR   { $$ = instruction_lue(17); }
    | TOKEN_LSR   { $$ = instruction_lue(18); }
    | TOKEN_LSL   { $$ = instruction_lue(19); }
    | TOKEN_BEQZ  { $$ = instruction_lue(20); }
    | TOKEN_BNEZ  { $$ = instruction_lue(21); }
    | TOKEN_BLTZ  { $$ = instruction_lue(22); }
    | TOKEN_BGEZ  { $$ = instruction_lue(23); }
    | TOKEN_BC    { $$ = instruction_lue(24); }
    | TOKEN_BNC   { $$ = instruction_lue(25); }
    | TOKEN_BT    { $$ = instruction_lue(26); }
    | TOKEN_NOP   { $$ = instruction_lue(27); }
    ;

directive
    : TOKEN_ORG         { trace(DIRECTIVE_ORG_LUE); $$ = DIRECTIVE_ORG; }
    ;

valeur
    : TOKEN_NOMBRE      { $$ = texte_lu(); trace_texte(6, *$$); }
    ;

etiquette
    : TOKEN_ETIQUETTE   { $$ = texte_lu(); trace_texte(7, *$$); }
    ;

%%

namespace {

// Makes p the running parser for the time of one parse, its relay the
// scanner's reporter.
class parse_en_cours {
public:
    parse_en_cours(class_pile_parser* p, rapporteur& relais)
        : precedent_(std::exchange(ppile_parser, p)), scanner_(*p->plexer), rapport_scanner_(scanner_.rapport())
    {
        if (p->rapport == nullptr)
            p->rapport = &rapport_scanner_;
        scanner_.rapport(relais);
    }
    ~parse_en_cours()
    {
        scanner_.rapport(rapport_scanner_);
        ppile_parser = precedent_;
    }
    parse_en_cours(const parse_en_cours&) = delete;
    parse_en_cours& operator=(const parse_en_cours&) = delete;

private:
    class_pile_parser* precedent_;
    pileFlexLexer& scanner_;
    rapporteur& rapport_scanner_;
};

// What a token is, in the terms of the grammar's facts.
genre_jeton genre(int code)
{
    if (code <= 0)
        return genre_jeton::aucun;
    switch (code) {
    case TOKEN_NOUVLIGNE: return genre_jeton::fin_enonce;
    case TOKEN_ORG: return genre_jeton::org;
    case TOKEN_END: return genre_jeton::end;
    case TOKEN_ETIQUETTE: return genre_jeton::etiquette;
    case TOKEN_NOMBRE: return genre_jeton::nombre;
    default: break;
    }
    return code >= TOKEN_PUSH && code <= TOKEN_NOP ? genre_jeton::instruction : genre_jeton::inconnu;
}

}  // namespace

int class_pile_parser::analyse()
{
    relais r(*this);
    parse_en_cours courante(this, r);
    return pileparse();
}

int class_pile_parser::parse(std::ostream& f)
{
    explain_param = 1;
    parse_os = &f;
    trace_taille = 0;
    if (trace_tampon == nullptr)
        trace_tampon.reset(new char[taille_trace]);
    const int resultat = analyse();
    vide_trace();
    return resultat;
}

void class_pile_parser::vide_trace()
{
    if (parse_os == nullptr || trace_taille == 0)
        return;
    parse_os->write(trace_tampon.get(), std::streamsize(trace_taille));
    trace_taille = 0;
    parse_os->flush();
}

int class_pile_parser::parse_sans_trace()
{
    explain_param = 0;
    parse_os = nullptr;
    return analyse() == 0 ? 0 : 1;
}

int class_pile_parser::numero_ligne()
{
    return plexer->lineno();
}

int lineno()
{
    return ppile_parser->numero_ligne();
}

bool class_pile_parser::signale(diagnostic d)
{
    if (enonces != nullptr && d.debut_enonce < 0)
        d.debut_enonce = plexer->source(en_cours.debut);
    vide_trace();
    if (!rapport->signale(d)) {
        arrete = true;
        explain_param = 0;  // the trace ends where the report stands
    }
    return !arrete;
}

namespace {

// A statement ends with the token just read: the next one starts past the
// tab or the line feed, on the line the counter now gives.
void fin_d_enonce(class_pile_parser& p)
{
    p.enonce_lu = p.en_cours;
    p.en_cours = pile_place{std::int32_t(p.plexer->fin_jeton()), -1, -1, p.plexer->lineno()};
    p.code_enonce = 0;
}

// Most statements of a commented source are empty. At the start of a
// statement a line end can only be an empty one, which the grammar would
// shift and reduce twice, always the same way: done here instead, as its
// actions would (the line's trace, the line, its addition to the list),
// until a token of another statement comes.
[[gnu::noinline]] int lignes_vides(class_pile_parser& p)
{
    int jeton = TOKEN_NOUVLIGNE;
    while (jeton == TOKEN_NOUVLIGNE) {
        const int lignes = p.plexer->lignes_regroupees();
        if (p.enonces != nullptr)
            fin_d_enonce(p);
        if (lignes == 1) {
            trace(LIGNE_VIDE_AJOUTEE);
            ligne_vide();
            ajoute(&p.lignes, nullptr);
        } else {
            // A run of empty lines handed as one line feed: each has its
            // line, the first its place, which the run keeps.
            const int derniere = p.numero_ligne();
            for (int l = derniere - lignes + 1; l <= derniere; ++l) {
                trace(LIGNE_VIDE_AJOUTEE);
                p.place_ligne = p.enonce_lu;
                p.ligne_vide = l;
                ajoute(&p.lignes, nullptr);
            }
        }
        jeton = p.arrete ? 0 : p.plexer->yylex();
    }
    return jeton;
}

}  // namespace

int pilelex(YYSTYPE*)
{
    class_pile_parser& p = *ppile_parser;
    int jeton = p.arrete ? 0 : p.plexer->yylex();
    if (p.debut_de_ligne) {
        p.debut_de_ligne = false;
        if (jeton == TOKEN_NOUVLIGNE)
            jeton = lignes_vides(p);
    }
    p.dernier_jeton = jeton;
    if (p.enonces == nullptr)
        return jeton;  // quarn's own run: only the tools place statements
    if (jeton == TOKEN_NOUVLIGNE)
        fin_d_enonce(p);
    else if (p.en_cours.jeton < 0 && jeton > 0) {
        p.en_cours.jeton = std::int32_t(p.plexer->debut_jeton());
        p.code_enonce = jeton;
    }
    return jeton;
}

void pile_debuger_law(int law, int sublaw, const char* explication, int explain, std::ostream& os)
{
    if (!explain)
        return;
    // One line is one write: a large source gives several lines per
    // statement, and formatting through the stream's operators would cost
    // more than the rest of the parse.
    char debut[32];  // "law,sublaw --> ": two ints of at most 11 characters
    char* p = std::to_chars(debut, debut + 11, law).ptr;
    if (sublaw != 1) {
        *p++ = ',';
        p = std::to_chars(p, p + 11, sublaw).ptr;
    }
    p = std::copy_n(" --> ", 5, p);
    const std::size_t n_debut = std::size_t(p - debut);
    const std::size_t longueur = std::strlen(explication);
    char ligne[256];
    if (n_debut + longueur < sizeof ligne) {
        std::memcpy(ligne, debut, n_debut);
        std::memcpy(ligne + n_debut, explication, longueur);
        ligne[n_debut + longueur] = '\n';
        os.write(ligne, std::streamsize(n_debut + longueur + 1));
    } else {  // a very long number or label
        os.write(debut, std::streamsize(n_debut));
        os.write(explication, std::streamsize(longueur));
        os.put('\n');
    }
}

// A syntax error: the token that could not be used, or the end of input
// when the program lacks its END. Nothing once the scan or the parse has
// stopped: the end of input is then no one's mistake.
void pileerror(const char*)
{
    class_pile_parser& p = *ppile_parser;
    if (p.dernier_jeton == TOKEN_OTHER || p.arrete || p.plexer->arrete())
        return;  // (an unknown character: the scanner has reported it)
    diagnostic d(probleme::syntaxe);
    d.ligne = p.numero_ligne();
    d.jeton = genre(p.dernier_jeton);
    d.premier_jeton = genre(p.code_enonce);
    d.texte = p.plexer->YYText();
    d.position = p.plexer->source(p.plexer->debut_jeton());
    if (d.texte.empty()) {
        d.quoi = probleme::fin_manquante;
        d.position = p.plexer->source(p.plexer->fin_jeton());
        p.fin_manquante_signalee = true;
    }
    p.signale(d);
}
