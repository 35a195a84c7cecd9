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
 * A syntax error goes to the running reporter. quarn's ends the program
 * there, as the first error always ended it; a tool's lets the parse go on:
 * the error rules drop the statement up to its line end (or up to an END,
 * which ends the program) and the check resumes at the next statement.
 *
 * The semantic values point into the parser object (the list, the record,
 * the operand), never to memory of their own: a parse that stops half-way
 * leaves nothing behind.
 *
 * The trace is buffered; every report flushes it first, so the log always
 * holds every step up to an error.
 */
%code requires {
#include <ostream>
#include <string>
#include <vector>

#include "modele/diagnostic.h"
#include "modele/pile.h"

class pileFlexLexer;

// Where a statement stands in its source, for the tools: offsets in the
// text the scanner read.
struct pile_place {
    int ligne = 1;        // the 1-based line it stands on
    long debut = 0;       // its first character (after a line end or a tab)
    long fin = -1;        // the tab or line feed that ends it
    long jeton = -1;      // its first token, -1 for an empty statement
    long operande = -1;   // its operand, -1 when it has none
    int code = 0;         // the token code of its first token
};

// The context of one parse: the scanner it reads, the stream of its trace
// and the program it builds.
class class_pile_parser {
public:
    class_pile_parser() = default;

    // Parses the whole source up to END, tracing every step to f; returns
    // 0, with the program in pmodule_parse. With quarn's reporter it does
    // not return on an error.
    int parse(std::ostream& f);
    // The same parse without a trace, for the tools: returns 0 when END
    // was reached (errors or not), 1 when the input ended before it.
    int parse_sans_trace();
    int numero_ligne();

    int explain_param = 0;                     // non-zero: write the trace
    std::ostream* parse_os = nullptr;          // the trace stream (the log)
    pileFlexLexer* plexer = nullptr;           // set by the caller
    pile_tpen_fichier* pmodule_parse = nullptr;  // the result

    // When set, one place per record, in the order of the records.
    std::vector<pile_place>* places = nullptr;

    // The parse's own storage, which the semantic values point into.
    pile_lignes lignes;
    pile_tpe_ligne ligne{0, 0, 0, ""};
    std::string operande;

    // The statement being read, and the last one ended by a line end.
    pile_place enonce;
    pile_place enonce_lu;
    int dernier_jeton = -1;  // the token last read (0: end of input)
    long apres_fin = -1;     // the offset just past END, once it was read
    bool fin_manquante_signalee = false;
};

// The parser that is running (one parse at a time per process).
extern class_pile_parser* ppile_parser;

void pile_debuger_law(int law, int sublaw, const char* explication, int explain, std::ostream& os);

// While one lives, the scanner and the grammar report to r; otherwise to
// quarn's reporter.
class rapport_actif {
public:
    explicit rapport_actif(rapporteur& r);
    ~rapport_actif();
    rapport_actif(const rapport_actif&) = delete;
    rapport_actif& operator=(const rapport_actif&) = delete;

private:
    rapporteur* precedent_;
};

// A problem found by the scanner or the grammar: the trace so far reaches
// the log, then the reporter hears of it.
void pile_signale(diagnostic d);
// The scanner gives up: reported, then the analysis stops.
[[noreturn]] void pile_echec_lexer(const char* message);
}

%code {
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "modele/lex_pile.h"
#include "util/Stringpp.h"

class_pile_parser* ppile_parser = nullptr;

int pilelex();
void pileerror(const char*);

namespace {

rapporteur* rapport_courant = nullptr;

void trace(int law, int sublaw, const char* explication)
{
    pile_debuger_law(law, sublaw, explication, ppile_parser->explain_param,
                     *ppile_parser->parse_os);
}

// "instruction " and the mnemonic, for each instruction code.
const std::array<std::string, jeu_instructions.size()> textes_instruction = [] {
    std::array<std::string, jeu_instructions.size()> textes;
    for (const pile_instruction& i : jeu_instructions)
        textes[std::size_t(i.code)] = std::string("instruction ") + i.mnemonique;
    return textes;
}();

int instruction_lue(int code, int sublaw)
{
    trace(4, sublaw, textes_instruction[std::size_t(code)].c_str());
    return code;
}

// The record of the line just ended by its line end token.
pile_tpe_ligne* nouvelle_ligne(int tpe_ordre, int inst, const std::string* adresse)
{
    class_pile_parser& p = *ppile_parser;
    p.ligne = pile_tpe_ligne(p.numero_ligne(), tpe_ordre, inst, *adresse);
    if (p.places != nullptr) {
        pile_place place = p.enonce_lu;
        if (tpe_ordre == LIGNE_ETIQUETTE || tpe_ordre == LIGNE_COMMENTAIRE)
            place.operande = -1;
        p.places->push_back(place);
    }
    return &p.ligne;
}

// The text of the token just read, a number or a label, as the operand.
std::string* texte_lu()
{
    class_pile_parser& p = *ppile_parser;
    p.operande.assign(p.plexer->YYText());
    p.enonce.operande = pileposition.debut_jeton;
    return &p.operande;
}

std::string* sans_operande()
{
    ppile_parser->operande.clear();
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

%start entry
%expect 0

%%

entry
    : programme TOKEN_END
        {
            trace(0, 1, "parsing termine");
            ppile_parser->apres_fin = pileposition.fin_jeton;
            ppile_parser->pmodule_parse = new pile_tpen_fichier(std::move(*$1));
            YYACCEPT;
        }
    ;

programme
    : %empty
        {
            trace(1, 1, "generation liste vide ligne");
            ppile_parser->lignes.clear();
            $$ = &ppile_parser->lignes;
        }
    | programme ligne   { trace(1, 2, "ajoute ligne liste"); $1->push_back(std::move(*$2)); $$ = $1; }
    | programme error TOKEN_NOUVLIGNE
        {
            // The statement in error is dropped; the next one is read afresh.
            yyerrok;
            $$ = $1;
        }
    ;

ligne
    : instruction adresse TOKEN_NOUVLIGNE
        { trace(2, 1, "instruction"); $$ = nouvelle_ligne(LIGNE_INSTRUCTION, $1, $2); }
    | directive adresse TOKEN_NOUVLIGNE
        { trace(2, 2, "directive"); $$ = nouvelle_ligne(LIGNE_DIRECTIVE, $1, $2); }
    | etiquette TOKEN_NOUVLIGNE
        { trace(2, 4, "ETIQUETTE"); $$ = nouvelle_ligne(LIGNE_ETIQUETTE, 3, $1); }
    | TOKEN_NOUVLIGNE
        { trace(2, 5, "LIGNE VIDE"); $$ = nouvelle_ligne(LIGNE_COMMENTAIRE, 2, sans_operande()); }
    ;

adresse
    : %empty      { trace(3, 1, "aucune adresse"); $$ = sans_operande(); }
    | valeur      { trace(3, 2, "adressage direct"); $$ = $1; }
    | etiquette   { trace(3, 3, "etiquette"); $$ = $1; }
    ;

instruction
    : TOKEN_PUSH  { $$ = instruction_lue(0, 1); }
    | TOKEN_POP   { $$ = instruction_lue(2, 2); }
    | TOKEN_PUSHI { $$ = instruction_lue(1, 3); }
    | TOKEN_DUP   { $$ = instruction_lue(3, 4); }
    | TOKEN_SWAP  { $$ = instruction_lue(4, 5); }
    | TOKEN_DROP  { $$ = instruction_lue(5, 6); }
    | TOKEN_OVER  { $$ = instruction_lue(6, 7); }
    | TOKEN_ROLL  { $$ = instruction_lue(7, 8); }
    | TOKEN_ADD   { $$ = instruction_lue(8, 9); }
    | TOKEN_SUB   { $$ = instruction_lue(9, 10); }
    | TOKEN_NEG   { $$ = instruction_lue(10, 10); }
    | TOKEN_MULT  { $$ = instruction_lue(11, 11); }
    | TOKEN_CMP   { $$ = instruction_lue(12, 11); }
    | TOKEN_AND   { $$ = instruction_lue(13, 12); }
    | TOKEN_OR    { $$ = instruction_lue(14, 12); }
    | TOKEN_XOR   { $$ = instruction_lue(15, 17); }
    | TOKEN_NOT   { $$ = instruction_lue(16, 12); }
    | TOKEN_ASR   { $$ = instruction_lue(17, 19); }
    | TOKEN_LSR   { $$ = instruction_lue(18, 20); }
    | TOKEN_LSL   { $$ = instruction_lue(19, 21); }
    | TOKEN_BEQZ  { $$ = instruction_lue(20, 22); }
    | TOKEN_BNEZ  { $$ = instruction_lue(21, 23); }
    | TOKEN_BLTZ  { $$ = instruction_lue(22, 24); }
    | TOKEN_BGEZ  { $$ = instruction_lue(23, 25); }
    | TOKEN_BC    { $$ = instruction_lue(24, 26); }
    | TOKEN_BNC   { $$ = instruction_lue(25, 27); }
    | TOKEN_BT    { $$ = instruction_lue(26, 28); }
    | TOKEN_NOP   { $$ = instruction_lue(27, 29); }
    ;

directive
    : TOKEN_ORG         { trace(5, 1, "directive ORG"); $$ = DIRECTIVE_ORG; }
    ;

valeur
    : TOKEN_NOMBRE      { $$ = texte_lu(); trace(6, 1, $$->c_str()); }
    ;

etiquette
    : TOKEN_ETIQUETTE   { $$ = texte_lu(); trace(7, 1, $$->c_str()); }
    ;

%%

namespace {

// Makes p the running parser for the time of one parse.
class parse_en_cours {
public:
    explicit parse_en_cours(class_pile_parser* p) : precedent_(std::exchange(ppile_parser, p)) {}
    ~parse_en_cours() { ppile_parser = precedent_; }
    parse_en_cours(const parse_en_cours&) = delete;
    parse_en_cours& operator=(const parse_en_cours&) = delete;

private:
    class_pile_parser* precedent_;
};

std::ostream& sans_trace()
{
    static std::ostream nulle(nullptr);
    return nulle;
}

}  // namespace

int class_pile_parser::parse(std::ostream& f)
{
    explain_param = 1;
    parse_os = &f;
    parse_en_cours en_cours(this);
    return pileparse();
}

int class_pile_parser::parse_sans_trace()
{
    explain_param = 0;
    parse_os = &sans_trace();
    parse_en_cours en_cours(this);
    return pileparse() == 0 ? 0 : 1;
}

int class_pile_parser::numero_ligne()
{
    return lineno();
}

int pilelex()
{
    class_pile_parser& p = *ppile_parser;
    const int jeton = p.plexer->yylex();
    p.dernier_jeton = jeton;
    if (jeton == TOKEN_NOUVLIGNE) {
        // The statement ends here; the next one starts past the tab or the
        // line feed, on the line the counter now gives.
        p.enonce.fin = pileposition.debut_jeton;
        p.enonce_lu = p.enonce;
        p.enonce = pile_place{pilelineno, pileposition.fin_jeton};
    } else if (p.enonce.jeton < 0 && jeton > 0) {
        p.enonce.jeton = pileposition.debut_jeton;
        p.enonce.code = jeton;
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

rapport_actif::rapport_actif(rapporteur& r) : precedent_(std::exchange(rapport_courant, &r)) {}

rapport_actif::~rapport_actif()
{
    rapport_courant = precedent_;
}

void pile_signale(diagnostic d)
{
    if (ppile_parser != nullptr) {
        if (d.debut_enonce < 0)
            d.debut_enonce = ppile_parser->enonce.debut;
        if (ppile_parser->parse_os != nullptr)
            ppile_parser->parse_os->flush();
    }
    (rapport_courant != nullptr ? *rapport_courant : rapport_quarn()).signale(d);
}

void pile_echec_lexer(const char* message)
{
    diagnostic d(probleme::echec_lecture);
    d.ligne = pilelineno;
    d.position = pileposition.fin_jeton;
    d.texte = message;
    pile_signale(d);
    throw analyse_interrompue{};
}

// A syntax error: the token that could not be used, or the end of input
// when the program lacks its END.
void pileerror(const char*)
{
    class_pile_parser& p = *ppile_parser;
    if (p.dernier_jeton == TOKEN_OTHER)
        return;  // the scanner has already reported that character
    diagnostic d(probleme::syntaxe);
    d.ligne = lineno();
    d.jeton = p.dernier_jeton;
    d.premier_jeton = p.enonce.code;
    d.texte = p.plexer->YYText();
    d.position = pileposition.debut_jeton;
    if (d.texte.empty()) {
        d.quoi = probleme::fin_manquante;
        d.position = pileposition.fin_jeton;
        p.fin_manquante_signalee = true;
    }
    pile_signale(d);
}
