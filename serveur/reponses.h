// The server's answers, each read from a document's last analysis: the
// diagnostics, hovers, labels' places, symbols, completion, fixes, inlay
// hints and semantic tokens, in the protocol's JSON.
#ifndef SERVEUR_REPONSES_H
#define SERVEUR_REPONSES_H

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "serveur/document.h"

using json = nlohmann::json;
struct reglages;

struct plage_lsp {
    position_lsp debut;
    position_lsp fin;
};

position_lsp position_de(const json& params);  // params.position
plage_lsp plage_de(const json& range);
json legende_jetons();

// The publishDiagnostics notification of a document, written directly
// (a source may have thousands of warnings); with no document, the one
// that clears them.
std::string notification_diagnostics(const std::string& uri, document* d);
json diagnostic_json(const std::string& uri, document& d, const message& m);
json survol(document& d, position_lsp p);
json definition(const std::string& uri, document& d, position_lsp p);
json references(const std::string& uri, document& d, position_lsp p, bool declaration);
json surlignage(document& d, position_lsp p);
json prepare_renommage(document& d, position_lsp p);
// refus is set, with the reason, when the new name cannot be taken.
json renommage(const std::string& uri, document& d, position_lsp p, const std::string& nom, std::string& refus);
json symboles(document& d);
json symboles_espace(const std::string& uri, document& d, const std::string& requete);
json completion(document& d, position_lsp p);
json actions(const std::string& uri, document& d, const json& params);
json indications(document& d, plage_lsp plage, const reglages& r);
json jetons_semantiques(document& d, std::optional<plage_lsp> plage);
// The edits that lay the document out (quarn-formate's layout), or within
// a range widened to whole lines; refus says why a document with errors
// gets none.
json mise_en_page(document& d, std::optional<plage_lsp> plage, std::string& refus);

#endif
