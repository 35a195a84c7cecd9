// Places in a document as the protocol counts them: a line and a
// character within it, the character counted in UTF-16 code units unless
// the client and the server agreed on UTF-8 bytes. Lines end at "\n",
// "\r\n" or a lone "\r", as the protocol says.
//
// The text is what the client sent, so valid UTF-8. An offset that would
// fall inside a character is moved to that character's start (or, for
// the end of a span, past it): no answer ever points into a character.
#ifndef SERVEUR_POSITIONS_H
#define SERVEUR_POSITIONS_H

#include <cstdint>
#include <string_view>
#include <vector>

enum class codage { utf16, utf8 };

struct position_lsp {
    long ligne = 0;
    long caractere = 0;
};

class carte_positions {
public:
    carte_positions() = default;
    carte_positions(std::string_view texte, codage c);

    // The place of the byte offset o (clamped to the text; moved back to
    // the start of its character).
    position_lsp position(long o) const;
    // The place of the end of a span that ends at o (moved on past the
    // character o falls in).
    position_lsp position_fin(long o) const;
    // The byte offset of a place: a character past the end of its line
    // gives the line's end, a line past the last the text's end.
    long decalage(position_lsp p) const;

private:
    // The end of line l's text (before its line end), and the line of o.
    long fin_ligne(long l) const;
    long ligne_de(long o) const;

    std::string_view texte_;
    codage codage_ = codage::utf16;
    std::vector<std::int32_t> debuts_{0};
    bool ascii_ = true;  // no byte from 0x80 on: characters are bytes
};

#endif
