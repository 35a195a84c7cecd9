// The framing of the protocol: each message is a header block
// ("Content-Length: N", other fields ignored, each line ended by CR LF,
// an empty line to end the block) and N bytes of JSON.
//
// The reader takes bytes as they come and gives whole bodies. A header
// block without a valid length is dropped with a word for the log; a body
// over the limit is skipped without being held.
#ifndef SERVEUR_CADRES_H
#define SERVEUR_CADRES_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class lecteur_cadres {
public:
    explicit lecteur_cadres(std::size_t corps_max = std::size_t(64) << 20) : corps_max_(corps_max) {}

    void ajoute(std::string_view octets);

    // The next whole body, or none yet. A problem met on the way (a header
    // block dropped, a body skipped) is put into probleme.
    std::optional<std::string> suivant(std::string& probleme);

private:
    std::string tampon_;
    std::size_t lu_ = 0;            // bytes of tampon_ already used
    std::size_t a_sauter_ = 0;      // bytes of a body too long, still to come
    std::optional<std::size_t> longueur_;  // of the body under way, once its header is read
    std::size_t corps_max_;
};

// A body with its header.
std::string encadre(std::string_view corps);

#endif
