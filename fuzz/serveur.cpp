// Any bytes given to the language server as its input: framing, JSON and
// dispatch never fail, and every message it sends is a JSON-RPC object.
// The bytes go to the reader in two pieces, cut where the input says, as
// a pipe may cut them.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/cible.h"
#include "serveur/cadres.h"
#include "serveur/serveur.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string entree(reinterpret_cast<const char*>(donnees), taille);
    const std::size_t coupure = taille == 0 ? 0 : donnees[0] % (taille + 1);
    std::ostream journal(nullptr);
    serveur s(journal);
    lecteur_cadres lecteur(1 << 16);
    std::vector<std::string> envoie;
    std::string probleme;
    for (const std::string_view morceau : {std::string_view(entree).substr(0, coupure),
                                           std::string_view(entree).substr(coupure)}) {
        lecteur.ajoute(morceau);
        while (std::optional<std::string> corps = lecteur.suivant(probleme)) {
            s.recoit(*corps, envoie);
            if (s.fini())
                break;
        }
        s.publie(envoie);
    }
    for (const std::string& e : envoie) {
        const json m = json::parse(e, nullptr, false);
        exige(m.is_object() && m.value("jsonrpc", "") == "2.0" ? "" : "not a JSON-RPC message: " + e.substr(0, 200));
    }
    return 0;
}
