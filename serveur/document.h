// A document open in the editor: its text as the client sent it, what the
// core reads of it (CR LF folded, as quarn reads a file), and the last
// analysis, kept until the text changes: every answer is read from it.
#ifndef SERVEUR_DOCUMENT_H
#define SERVEUR_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modele/analyse.h"
#include "serveur/positions.h"

// A span of the text the core reads.
struct etendue {
    long debut;
    long fin;
};

class document {
public:
    document(std::string texte, long version, codage c);

    // Replaces [debut, fin) of the client's text (offsets in it) by t.
    void remplace(long debut, long fin, std::string_view t);
    void remplace_tout(std::string t);

    const std::string& texte() const { return texte_; }
    long version = 0;

    // What the core reads (CR LF folded), and its analysis, made when
    // first asked for after a change.
    std::string_view source() const { return cr_retires_.empty() ? std::string_view(texte_) : std::string_view(replie_); }
    const source_analysee& analyse();
    // The analysis with every token, comment and unknown character, when
    // asked for (the semantic tokens).
    const source_analysee& analyse_avec_jetons();
    const std::vector<jeton_lu>& jetons() { return analyse_avec_jetons().jetons; }

    // Places in the client's terms.
    const carte_positions& carte();
    // An offset of the source and the client's text, both ways.
    long vers_client(long o) const;
    long vers_source(long o) const;
    position_lsp position(long o_source) { return carte().position(vers_client(o_source)); }
    position_lsp position_fin(long o_source) { return carte().position_fin(vers_client(o_source)); }
    long decalage(position_lsp p) { return vers_source(carte().decalage(p)); }

private:
    void change();

    std::string texte_;
    std::string replie_;
    // For each CR left out, the offset in the source of the line feed
    // that followed it.
    std::vector<std::int32_t> cr_retires_;
    codage codage_;
    std::unique_ptr<source_analysee> analyse_;
    std::unique_ptr<source_analysee> avec_jetons_;
    std::unique_ptr<carte_positions> carte_;
};

#endif
