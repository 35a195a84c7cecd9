/*
 * Cuts a byte stream that arrives in arbitrary pieces into message bodies, and frames the bodies
 * going out. ajoute appends to tampon_ and suivant reads it from lu_ on, taking a header block,
 * then its body. longueur_ and a_sauter_ outlast a call, so a message begun in one piece is
 * finished by later ones.
 */
#include "serveur/cadres.h"

#include <algorithm>
#include <cctype>

namespace {

// The value of "Content-Length" in a header block, or none.
std::optional<std::size_t> longueur_annoncee(std::string_view bloc)
{
    std::optional<std::size_t> longueur;
    while (!bloc.empty()) {
        const std::size_t fin = bloc.find("\r\n");
        std::string_view ligne = bloc.substr(0, fin);
        bloc = fin == std::string_view::npos ? std::string_view() : bloc.substr(fin + 2);
        const std::size_t deux_points = ligne.find(':');
        // One line without a colon spoils the whole block, whatever the others say.
        if (deux_points == std::string_view::npos)
            return std::nullopt;
        std::string nom(ligne.substr(0, deux_points));
        for (char& c : nom)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (nom != "content-length")
            continue;
        std::string_view valeur = ligne.substr(deux_points + 1);
        while (!valeur.empty() && (valeur.front() == ' ' || valeur.front() == '\t'))
            valeur.remove_prefix(1);
        while (!valeur.empty() && (valeur.back() == ' ' || valeur.back() == '\t'))
            valeur.remove_suffix(1);
        // Fifteen digits at most keep n below 10^15, so the sum below cannot overflow a 64-bit
        // size_t.
        if (valeur.empty() || valeur.size() > 15)
            return std::nullopt;
        std::size_t n = 0;
        for (const char c : valeur) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + std::size_t(c - '0');
        }
        // No return here: the remaining lines are still checked, and a repeated field replaces the
        // earlier value.
        longueur = n;
    }
    return longueur;
}

}  // namespace

void lecteur_cadres::ajoute(std::string_view octets)
{
    // suivant leaves a_sauter_ above zero only once tampon_ is used up, so the bytes to skip are
    // the first of octets.
    if (a_sauter_ > 0) {
        const std::size_t saute = std::min(a_sauter_, octets.size());
        a_sauter_ -= saute;
        octets.remove_prefix(saute);
    }
    // What was used goes once it is half the buffer.
    if (lu_ > 0 && lu_ >= tampon_.size() / 2) {
        // Waiting for half the buffer spares moving the unread tail after every message.
        tampon_.erase(0, lu_);
        lu_ = 0;
    }
    tampon_.append(octets);
}

std::optional<std::string> lecteur_cadres::suivant(std::string& probleme)
{
    for (;;) {
        if (a_sauter_ > 0) {
            const std::size_t saute = std::min(a_sauter_, tampon_.size() - lu_);
            a_sauter_ -= saute;
            lu_ += saute;
            if (a_sauter_ > 0)
                return std::nullopt;
        }
        if (!longueur_) {
            const std::size_t fin = tampon_.find("\r\n\r\n", lu_);
            if (fin == std::string::npos) {
                // A header block never ends: past a limit, it is dropped.
                if (tampon_.size() - lu_ > 65536) {
                    probleme = "en-tete sans fin ignore";
                    // The last three bytes stay, as they may begin a "\r\n\r\n" cut between two
                    // reads.
                    lu_ = tampon_.size() - 3;
                }
                return std::nullopt;
            }
            const std::string_view bloc(tampon_.data() + lu_, fin - lu_);
            lu_ = fin + 4;
            longueur_ = longueur_annoncee(bloc);
            if (!longueur_) {
                probleme = "en-tete sans Content-Length valide ignore";
                continue;
            }
            if (*longueur_ > corps_max_) {
                probleme = "message de " + std::to_string(*longueur_) + " octets ignore (au plus "
                           + std::to_string(corps_max_) + ")";
                // With a limit of 100, 250 announced and 40 bytes waiting, the next pass skips
                // those 40 and leaves 210 for ajoute to drop.
                a_sauter_ = *longueur_;
                longueur_.reset();
                continue;
            }
        }
        // longueur_ stays set, so the next call waits for the body without looking for a header
        // again.
        if (tampon_.size() - lu_ < *longueur_)
            return std::nullopt;
        std::string corps = tampon_.substr(lu_, *longueur_);
        lu_ += *longueur_;
        longueur_.reset();
        return corps;
    }
}

std::string encadre(std::string_view corps)
{
    std::string cadre = "Content-Length: " + std::to_string(corps.size()) + "\r\n\r\n";
    cadre.append(corps);
    return cadre;
}
