// The scanner of the assembly language: class pileFlexLexer, whose yylex
// flex generates from lex_pile.l, with everything one scan needs: its line
// counter, the offsets of its matches, where its problems go, and how the
// offsets of the text it reads map back to the source.
//
// Each scanner holds its own state, so any number of them may scan, one
// after another or side by side.
#ifndef MODELE_LEX_PILE_H
#define MODELE_LEX_PILE_H

#include <climits>
#include <istream>
#include <ostream>
#include <vector>

// The scanner's own source has flex's base class already.
#ifndef PILE_SOURCE_DU_LEXER
#undef yyFlexLexer
#define yyFlexLexer pile_base_FlexLexer
#include <FlexLexer.h>
#endif

#include "modele/diagnostic.h"

// What a piece of the source is, for the editors' colours.
enum class sorte_jeton : unsigned char { mot_cle, nombre, etiquette, commentaire, inconnu };

// One token, comment or unknown character of a source, by its offsets in
// the source: [debut, fin).
struct jeton_lu {
    sorte_jeton sorte;
    long debut;
    long fin;
};

class pileFlexLexer : public pile_base_FlexLexer {
public:
    // Scans what entree gives; the problems go to rapport. sortie is never
    // written. The line counter starts at 1.
    pileFlexLexer(std::istream* entree, std::ostream* sortie, rapporteur& rapport);

    // The code of the next token (parse_pile.hpp), 0 at the end of the
    // input. Once the scan has stopped (arrete()), the caller asks for no
    // further token: the scanner gives back none but the line ends left in
    // its buffer, when its reporter asked to stop.
    int yylex() override;

    // Offsets in the text read, counted from 0: the last match, and the
    // start of the current line.
    long debut_jeton() const { return debut_jeton_; }
    long fin_jeton() const { return fin_jeton_; }
    long debut_ligne() const { return debut_ligne_; }

    // True once the scan has stopped: the scanner gave up, or its reporter
    // asked to stop.
    bool arrete() const { return arrete_; }

    rapporteur& rapport() const { return *rapport_; }
    void rapport(rapporteur& r) { rapport_ = &r; }

    // The offset in the source of an offset of the text read: a reader may
    // hand comments over shortened (lecture_par_blocs.h). Asked mostly in
    // order, a few times per statement: the stretch that answered last
    // answers again, inline.
    long source(long position) const
    {
        if (position >= zone_.debut && position < zone_.fin)
            return position + zone_.decalage;
        return source_ailleurs(position);
    }
    // No offset before this one will be asked for again.
    virtual void oublie_avant(long) {}

    // How many lines the line feed just read stands for: 1, or more when a
    // reader hands a run of empty lines as one (lecture_par_blocs.h); then
    // the line counter has counted them all. Asked once per line feed.
    int lignes_regroupees()
    {
        const int lignes = groupe_;
        groupe_ = 1;
        return lignes;
    }

    // When given, every token, comment and unknown character is added, in
    // order, by its offsets in the source.
    void garde_jetons(std::vector<jeton_lu>* jetons)
    {
        jetons_ = jetons;
        ordinaire_ = !arrete_ && jetons_ == nullptr;
    }

protected:
    // The scanner gives up (its buffer, its input): reported, then the
    // scan ends. Never ends the process.
    void LexerError(const char* message) override;

    // [debut, fin) of the text read is [debut + decalage, fin + decalage)
    // of the source.
    struct zone {
        long debut = 0;
        long fin = LONG_MAX;
        long decalage = 0;
    };
    // The answer for an offset outside the last stretch; may set zone_.
    virtual long source_ailleurs(long position) const { return position; }
    mutable zone zone_;

    // The offset of the next line feed that stands for a run of lines, and
    // how many lines it stands for, once there (it is then let go).
    long prochain_groupe_ = LONG_MAX;
    virtual int lignes_du_groupe() { return 1; }

private:
    friend class pile_base_FlexLexer;  // its read hook calls lit()

    // flex's read hook: at most max_size characters into buf, 0 at the end
    // (or once stopped), keeping the 16383-character limit of a token.
    int lit(char* buf, int max_size);
    // A character that no token takes: reported, then TOKEN_OTHER.
    int caractere_inconnu();
    // Every token goes through here: kept when asked for, and none once
    // the scan has stopped (the rest of a token past the limit).
    int note(int code, sorte_jeton sorte) { return ordinaire_ ? code : note_rare(code, sorte); }
    int note_rare(int code, sorte_jeton sorte);
    void note_commentaire()
    {
        if (!ordinaire_)
            note_rare(0, sorte_jeton::commentaire);
    }
    void cesse()
    {
        arrete_ = true;
        ordinaire_ = false;
    }

    rapporteur* rapport_;
    long debut_jeton_ = 0;
    long fin_jeton_ = 0;
    long debut_ligne_ = 0;
    int reste_du_mot_ = 0;  // label characters of the word under way left to read
    int groupe_ = 1;        // the lines the last line feed stands for
    bool arrete_ = false;
    std::vector<jeton_lu>* jetons_ = nullptr;
    bool ordinaire_ = true;  // neither stopped nor keeping the tokens
};

// The line counter of the scanner of the parse under way (class_pile_parser).
int lineno();

#endif
