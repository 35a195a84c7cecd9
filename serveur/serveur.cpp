/*
 * Takes one JSON-RPC message at a time, runs the method its name maps to, and appends the texts to
 * send back to envoie. recoit checks the message's form, then the server's state, then looks the
 * name up in one table for requests and another for notifications. The handlers share documents_,
 * reglages_ and codage_; initialise sets the encoding before any document can be opened, and each
 * document receives it when built. Opening, changing or closing a document only notes its URI in
 * a_publier_, and the diagnostics leave when publie is called after recoit.
 */
#include "serveur/serveur.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "modele/caracteres.h"
#include "modele/verification.h"
#include "serveur/reponses.h"
#include "version.h"

namespace {

// The protocol's error codes.
constexpr int erreur_analyse_json = -32700;
constexpr int requete_invalide = -32600;
constexpr int methode_inconnue = -32601;
constexpr int parametres_invalides = -32602;
constexpr int erreur_interne = -32603;
constexpr int serveur_non_initialise = -32002;
constexpr int requete_annulee = -32800;

// Bytes that are not UTF-8 are replaced when the answer is written; the default of dump would
// throw on them.
std::string reponse(const json& id, json resultat)
{
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(resultat)}}.dump(-1, ' ', false,
                                                                                     json::error_handler_t::replace);
}

std::string erreur(const json& id, int code, const std::string& message)
{
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

// Takes the settings either under a "quarn" key or at the top level. A missing setting, or one
// that is not a boolean, leaves the current value as it is, so a partial object changes only what
// it names.
void lit_reglages(const json& j, reglages& r)
{
    if (!j.is_object())
        return;
    const json& q = j.contains("quarn") && j["quarn"].is_object() ? j["quarn"] : j;
    if (q.contains("adresses") && q["adresses"].is_boolean())
        r.adresses = q["adresses"].get<bool>();
    if (q.contains("octets") && q["octets"].is_boolean())
        r.octets = q["octets"].get<bool>();
}

}  // namespace

void serveur::recoit(const std::string& corps, std::vector<std::string>& envoie)
{
    // With exceptions turned off, a text that does not parse gives a discarded value, which the
    // next test catches. This runs before the try block below, so a throw here would leave recoit.
    const json message = json::parse(corps, nullptr, false);
    if (message.is_discarded()) {
        envoie.push_back(erreur(nullptr, erreur_analyse_json, "message JSON illisible"));
        return;
    }
    if (!message.is_object()) {
        envoie.push_back(erreur(nullptr, requete_invalide, "un message est un objet JSON"));
        return;
    }
    // The id alone tells a request from a notification: from here on, errors are answered only
    // when there is one.
    const bool requete = message.contains("id");
    if (!message.contains("method")) {
        if (!requete || !(message.contains("result") || message.contains("error")))
            envoie.push_back(erreur(requete ? message["id"] : json(nullptr), requete_invalide, "message sans methode"));
        return;  // an answer to a request of ours: none is awaited
    }
    const json id = requete ? message["id"] : json(nullptr);
    // An id that is neither an integer nor a string cannot be echoed, so the error goes out with a
    // null id.
    if (requete && !(id.is_number_integer() || id.is_string())) {
        envoie.push_back(erreur(nullptr, requete_invalide, "identifiant de requete invalide"));
        return;
    }
    if (!message["method"].is_string()) {
        if (requete)
            envoie.push_back(erreur(id, requete_invalide, "methode invalide"));
        return;
    }
    const std::string methode = message["method"].get<std::string>();
    const json params = message.contains("params") ? message["params"] : json::object();

    // Comes before the state checks, so exit works before initialize and after shutdown alike.
    if (methode == "exit") {
        fini_ = true;
        return;
    }
    // Cancelled ids are kept as JSON text, so the number 1 and the string "1" stay distinct.
    // Erasing the id as it is tested lets the entry serve once only.
    if (requete && annulees_.erase(id.dump()) > 0) {
        envoie.push_back(erreur(id, requete_annulee, "requete annulee"));
        return;
    }
    if (!initialise_ && methode != "initialize") {
        if (requete)
            envoie.push_back(erreur(id, serveur_non_initialise, "le serveur attend initialize"));
        return;
    }
    // After shutdown only requests are refused; notifications still reach their handlers.
    if (arret_demande_ && requete) {
        envoie.push_back(erreur(id, requete_invalide, "le serveur s'arrete"));
        return;
    }

    // Built once, at the first message that gets this far. A request added here usually needs its
    // capability announced in initialise too, or clients will not send it.
    static const std::unordered_map<std::string, gestionnaire> requetes = {
        {"initialize", &serveur::initialise},
        {"shutdown", &serveur::arret},
        {"textDocument/hover", &serveur::survol},
        {"textDocument/definition", &serveur::definition},
        {"textDocument/references", &serveur::references},
        {"textDocument/documentHighlight", &serveur::surlignage},
        {"textDocument/prepareRename", &serveur::prepare_renommage},
        {"textDocument/rename", &serveur::renommage},
        {"textDocument/documentSymbol", &serveur::symboles},
        {"workspace/symbol", &serveur::symboles_espace},
        {"textDocument/completion", &serveur::completion},
        {"textDocument/codeAction", &serveur::actions},
        {"textDocument/inlayHint", &serveur::indications},
        {"textDocument/semanticTokens/full", &serveur::jetons_complets},
        {"textDocument/semanticTokens/range", &serveur::jetons_plage},
        {"textDocument/formatting", &serveur::formatage},
        {"textDocument/rangeFormatting", &serveur::formatage_plage},
    };
    using notifiee = void (serveur::*)(const json& params);
    static const std::unordered_map<std::string, notifiee> notifications = {
        {"textDocument/didOpen", &serveur::ouvre},
        {"textDocument/didChange", &serveur::modifie},
        {"textDocument/didClose", &serveur::ferme},
        {"workspace/didChangeConfiguration", &serveur::configure},
    };

    // The handlers report failure by throwing: erreur_requete carries its own code and text, and a
    // JSON exception means a parameter was missing or of the wrong type. A request gets the error
    // as its answer; a notification has none, so the journal gets it.
    try {
        if (requete) {
            const auto r = requetes.find(methode);
            if (r == requetes.end()) {
                envoie.push_back(erreur(id, methode_inconnue, "methode inconnue : " + methode));
                return;
            }
            envoie.push_back(reponse(id, (this->*(r->second))(params)));
            return;
        }
        // A name starting with "$/" may be ignored without a word under the protocol, and
        // initialized calls for no work; other unknown notifications are noted in the journal.
        const auto n = notifications.find(methode);
        if (n != notifications.end())
            (this->*(n->second))(params);
        else if (methode.rfind("$/", 0) != 0 && methode != "initialized")
            journal_ << "quarn-lsp : notification ignoree : " << methode << std::endl;
    } catch (const erreur_requete& e) {
        if (requete)
            envoie.push_back(erreur(id, e.code, e.message));
        else
            journal_ << "quarn-lsp : " << methode << " : " << e.message << std::endl;
    } catch (const json::exception& e) {
        if (requete)
            envoie.push_back(erreur(id, parametres_invalides, "parametres invalides pour " + methode));
        else
            journal_ << "quarn-lsp : parametres invalides pour " << methode << std::endl;
    } catch (const std::bad_alloc&) {
        if (requete)
            envoie.push_back(erreur(id, erreur_interne, "memoire insuffisante"));
        else
            journal_ << "quarn-lsp : memoire insuffisante pour " << methode << std::endl;
    }
}

// Call it after recoit, once the waiting messages are handled: the diagnostics then describe the
// text as the last of them left it. A URI no longer in documents_ was closed, and gets the null
// document that empties its list.
void serveur::publie(std::vector<std::string>& envoie)
{
    for (const std::string& uri : a_publier_) {
        const auto d = documents_.find(uri);
        envoie.push_back(notification_diagnostics(uri, d == documents_.end() ? nullptr : &d->second));
    }
    a_publier_.clear();
    annulees_.clear();  // a cancellation after its answer comes to nothing
}

json serveur::initialise(const json& params)
{
    // A second initialize could change codage_ while open documents keep the encoding they were
    // built with, so it is refused.
    if (initialise_)
        throw erreur_requete{requete_invalide, "initialize deja recu"};
    initialise_ = true;
    if (params.contains("capabilities")) {
        const json& c = params["capabilities"];
        // Each key is tested before it is read, because operator[] on a const json must not be
        // given a missing key.
        if (c.contains("general") && c["general"].contains("positionEncodings")) {
            for (const json& e : c["general"]["positionEncodings"])
                if (e == "utf-8")
                    codage_ = codage::utf8;
        }
    }
    if (params.contains("initializationOptions"))
        lit_reglages(params["initializationOptions"], reglages_);
    // The encoding announced is the one now in codage_, UTF-8 if the client listed it at all,
    // whatever its rank. A change of 2 asks the client for incremental edits, which modifie
    // applies.
    json capacites = {
        {"positionEncoding", codage_ == codage::utf8 ? "utf-8" : "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
        {"hoverProvider", true},
        {"definitionProvider", true},
        {"referencesProvider", true},
        {"documentHighlightProvider", true},
        {"renameProvider", {{"prepareProvider", true}}},
        {"documentSymbolProvider", true},
        {"workspaceSymbolProvider", true},
        {"completionProvider", {{"triggerCharacters", json::array({" "})}}},
        {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
        {"inlayHintProvider", true},
        {"documentFormattingProvider", true},
        {"documentRangeFormattingProvider", true},
        {"semanticTokensProvider",
         {{"legend", legende_jetons()}, {"full", true}, {"range", true}}},
    };
    return {{"capabilities", capacites}, {"serverInfo", {{"name", "quarn-lsp"}, {"version", version_quarn}}}};
}

// Only raises the flag that makes recoit refuse later requests; the end itself comes with exit,
// which sets fini_.
json serveur::arret(const json&)
{
    arret_demande_ = true;
    return nullptr;
}

void serveur::ouvre(const json& params)
{
    const json& t = params.at("textDocument");
    const std::string uri = t.at("uri").get<std::string>();
    // emplace does nothing when the key exists, so without this a document opened twice would keep
    // its old text.
    documents_.erase(uri);
    documents_.emplace(std::piecewise_construct, std::forward_as_tuple(uri),
                       std::forward_as_tuple(t.at("text").get<std::string>(), t.value("version", 0L), codage_));
    a_publier_.insert(uri);
}

void serveur::modifie(const json& params)
{
    const json& t = params.at("textDocument");
    const std::string uri = t.at("uri").get<std::string>();
    document& d = doc(params);
    // The changes apply in order, and each range refers to the text left by the one before. That
    // is why the position map is fetched again on every turn and not once before the loop.
    for (const json& c : params.at("contentChanges")) {
        if (!c.contains("range")) {
            d.remplace_tout(c.at("text").get<std::string>());
            continue;
        }
        const json& r = c["range"];
        const carte_positions& carte = d.carte();
        const long debut = carte.decalage({r.at("start").at("line").get<long>(), r.at("start").at("character").get<long>()});
        const long fin = carte.decalage({r.at("end").at("line").get<long>(), r.at("end").at("character").get<long>()});
        // An end before the start is brought up to it, so a reversed range becomes an insertion at
        // debut.
        d.remplace(debut, std::max(debut, fin), c.at("text").get<std::string>());
    }
    if (t.contains("version") && t["version"].is_number_integer())
        d.version = t["version"].get<long>();
    a_publier_.insert(uri);
}

void serveur::ferme(const json& params)
{
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    documents_.erase(uri);
    a_publier_.insert(uri);  // an empty list clears them
}

void serveur::configure(const json& params)
{
    if (params.contains("settings"))
        lit_reglages(params["settings"], reglages_);
}

document& serveur::doc(const json& params)
{
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    const auto d = documents_.find(uri);
    if (d == documents_.end())
        throw erreur_requete{parametres_invalides, "document non ouvert : " + uri};
    return d->second;
}

json serveur::survol(const json& params) { return ::survol(doc(params), position_de(params)); }

json serveur::definition(const json& params)
{
    return ::definition(params.at("textDocument").at("uri").get<std::string>(), doc(params), position_de(params));
}

json serveur::references(const json& params)
{
    // Definitions are included unless the client says otherwise.
    bool declaration = true;
    if (params.contains("context") && params["context"].contains("includeDeclaration"))
        declaration = params["context"]["includeDeclaration"].get<bool>();
    return ::references(params.at("textDocument").at("uri").get<std::string>(), doc(params), position_de(params),
                        declaration);
}

json serveur::surlignage(const json& params) { return ::surlignage(doc(params), position_de(params)); }

json serveur::prepare_renommage(const json& params) { return ::prepare_renommage(doc(params), position_de(params)); }

json serveur::renommage(const json& params)
{
    const std::string uri = params.at("textDocument").at("uri").get<std::string>();
    std::string refus;
    json r = ::renommage(uri, doc(params), position_de(params), params.at("newName").get<std::string>(), refus);
    // The null result alone would look like a successful answer, so the refusal is thrown to make
    // the client show its reason.
    if (!refus.empty())
        throw erreur_requete{-32803, refus};
    return r;
}

json serveur::symboles(const json& params) { return ::symboles(doc(params)); }

json serveur::symboles_espace(const json& params)
{
    const std::string requete = params.value("query", std::string());
    json tous = json::array();
    // Covers the open documents only; each one's symbols are moved into a single flat list.
    for (auto& [uri, d] : documents_)
        for (json& s : ::symboles_espace(uri, d, requete))
            tous.push_back(std::move(s));
    return tous;
}

json serveur::completion(const json& params) { return ::completion(doc(params), position_de(params)); }

json serveur::actions(const json& params)
{
    return ::actions(params.at("textDocument").at("uri").get<std::string>(), doc(params), params);
}

json serveur::indications(const json& params)
{
    return ::indications(doc(params), plage_de(params.at("range")), reglages_);
}

json serveur::jetons_complets(const json& params) { return ::jetons_semantiques(doc(params), std::nullopt); }

json serveur::jetons_plage(const json& params)
{
    return ::jetons_semantiques(doc(params), plage_de(params.at("range")));
}

json serveur::formatage(const json& params)
{
    std::string refus;
    // With no range the whole text is laid out. As in renommage, refus starts empty and any text
    // in it turns the answer into an error.
    json r = mise_en_page(doc(params), std::nullopt, refus);
    if (!refus.empty())
        throw erreur_requete{-32803, refus};
    return r;
}

json serveur::formatage_plage(const json& params)
{
    std::string refus;
    json r = mise_en_page(doc(params), plage_de(params.at("range")), refus);
    if (!refus.empty())
        throw erreur_requete{-32803, refus};
    return r;
}
