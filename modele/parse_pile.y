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
 * The trace is buffered; every path that ends the program during the parse
 * flushes it first, so the log always holds every step up to an error.
 */
%code requires {
#include <list>
#include <ostream>
#include <string>

#include "modele/pile.h"

class pileFlexLexer;

// The context of one parse: the scanner it reads, the stream of its trace
// and the program it builds.
class class_pile_parser {
public:
    class_pile_parser() = default;

    // Parses the whole source up to END, tracing every step to f; returns
    // 0, with the program in pmodule_parse. Does not return on an error.
    int parse(std::ostream& f);
    int numero_ligne();

    int explain_param = 0;                     // non-zero: write the trace
    std::ostream* parse_os = nullptr;          // the trace stream (the log)
    pileFlexLexer* plexer = nullptr;           // set by the caller
    pile_tpen_fichier* pmodule_parse = nullptr;  // the result
};

// The parser that is running (one parse at a time per process).
extern class_pile_parser* ppile_parser;

void pile_debuger_law(int law, int sublaw, const char* explication, int explain, std::ostream& os);
}

%code {
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

#include "modele/lex_pile.h"
#include "util/Stringpp.h"
#include "util/formspp.h"

class_pile_parser* ppile_parser = nullptr;

int pilelex();
void pileerror(const char*);

namespace {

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

pile_tpe_ligne* nouvelle_ligne(int tpe_ordre, int inst, std::string* adresse)
{
    pile_tpe_ligne* ligne = new pile_tpe_ligne(ppile_parser->numero_ligne(), tpe_ordre, inst, *adresse);
    delete adresse;
    return ligne;
}

// The text of the token just read: a number or a label.
std::string* texte_lu();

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
            ppile_parser->pmodule_parse = new pile_tpen_fichier(std::move(*$1));
            delete $1;
            YYACCEPT;
        }
    ;

programme
    : %empty            { trace(1, 1, "generation liste vide ligne"); $$ = new pile_lignes; }
    | programme ligne   { trace(1, 2, "ajoute ligne liste"); $1->push_back(std::move(*$2)); delete $2; $$ = $1; }
    ;

ligne
    : instruction adresse TOKEN_NOUVLIGNE
        { trace(2, 1, "instruction"); $$ = nouvelle_ligne(LIGNE_INSTRUCTION, $1, $2); }
    | directive adresse TOKEN_NOUVLIGNE
        { trace(2, 2, "directive"); $$ = nouvelle_ligne(LIGNE_DIRECTIVE, $1, $2); }
    | etiquette TOKEN_NOUVLIGNE
        { trace(2, 4, "ETIQUETTE"); $$ = nouvelle_ligne(LIGNE_ETIQUETTE, 3, $1); }
    | TOKEN_NOUVLIGNE
        { trace(2, 5, "LIGNE VIDE"); $$ = nouvelle_ligne(LIGNE_COMMENTAIRE, 2, new std::string); }
    ;

adresse
    : %empty      { trace(3, 1, "aucune adresse"); $$ = new std::string; }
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

std::string* texte_lu()
{
    return new std::string(ppile_parser->plexer->YYText());
}

}  // namespace

int class_pile_parser::parse(std::ostream& f)
{
    explain_param = 1;
    parse_os = &f;
    ppile_parser = this;
    return pileparse();
}

int class_pile_parser::numero_ligne()
{
    return lineno();
}

int pilelex()
{
    return ppile_parser->plexer->yylex();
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

// The first syntax error ends the program: the line being read, then either
// the token that could not be used with a hint about labels, or, at end of
// input, a hint about END.
void pileerror(const char*)
{
    pileFlexLexer* plex = ppile_parser->plexer;
    std::string message_erreur =
        "ERREUR de syntaxe en ligne " + unslong2S(static_cast<unsigned>(lineno())) + " :\n";
    const std::string texte = plex->YYText();
    if (!texte.empty())
        message_erreur += "  tentative de decodage de la chaine debutant par \"" + texte + "\"\n"
                          "  peut-etre est-ce une etiquette ne finissant pas par \":\" ?\n";
    else
        message_erreur += "La fin de programme \"END\" est peut-etre manquante ?\n";
    ppile_parser->parse_os->flush();
    erreur_fatale(message_erreur);
}
