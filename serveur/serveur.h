// quarn-lsp's server: the protocol's lifecycle, the open documents, and
// one handler per method. It reads nothing and writes nothing itself: it
// takes each message's body and gives the bodies to send back, so that
// the program, the tests and the fuzz target drive it alike.
#ifndef SERVEUR_SERVEUR_H
#define SERVEUR_SERVEUR_H

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serveur/document.h"

using json = nlohmann::json;

// What the inlay hints show.
struct reglages {
    bool adresses = true;
    bool octets = false;
};

class serveur {
public:
    // journal: where the server says what it does not answer (standard
    // error in the program).
    explicit serveur(std::ostream& journal) : journal_(journal) {}

    // Handles one body; the bodies to send go to envoie.
    void recoit(const std::string& corps, std::vector<std::string>& envoie);
    // The requests whose cancellation came before they were handled.
    void annule(const json& id) { annulees_.insert(id.dump()); }
    // Pushes the diagnostics of the documents changed since the last call.
    void publie(std::vector<std::string>& envoie);

    bool fini() const { return fini_; }
    int statut() const { return arret_demande_ ? 0 : 1; }

private:
    using gestionnaire = json (serveur::*)(const json& params);

    json initialise(const json& params);
    json arret(const json& params);
    void ouvre(const json& params);
    void modifie(const json& params);
    void ferme(const json& params);
    void configure(const json& params);

    json survol(const json& params);
    json definition(const json& params);
    json references(const json& params);
    json surlignage(const json& params);
    json prepare_renommage(const json& params);
    json renommage(const json& params);
    json symboles(const json& params);
    json symboles_espace(const json& params);
    json completion(const json& params);
    json actions(const json& params);
    json indications(const json& params);
    json jetons_complets(const json& params);
    json jetons_plage(const json& params);
    json formatage(const json& params);
    json formatage_plage(const json& params);

    document& doc(const json& params);  // throws when it is not open

    std::ostream& journal_;
    std::map<std::string, document> documents_;
    std::set<std::string> a_publier_;
    std::set<std::string> annulees_;
    codage codage_ = codage::utf16;
    reglages reglages_;
    bool initialise_ = false;
    bool arret_demande_ = false;
    bool fini_ = false;
};

// An error that becomes the answer to the request under way.
struct erreur_requete {
    int code;
    std::string message;
};

#endif
