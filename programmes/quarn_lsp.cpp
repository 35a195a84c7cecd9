// quarn-lsp: the language server of quarn's sources, on standard input
// and output (LSP 3.17, JSON-RPC with Content-Length framing). Standard
// output carries the protocol and nothing else; what the server has to
// say goes to standard error.
//
// It reads what has come before it answers: a burst of edits is analysed
// once, and a request cancelled before its turn is answered as such. It
// ends on "exit", and when its input closes.
//
// Status: 0 after "shutdown", 1 otherwise (as the protocol asks).
#include <cerrno>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "serveur/cadres.h"
#include "serveur/serveur.h"
#include "version.h"

namespace {

bool ecrit_tout(const std::string& octets)
{
    std::size_t fait = 0;
    while (fait < octets.size()) {
        const ssize_t n = write(STDOUT_FILENO, octets.data() + fait, octets.size() - fait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fait += std::size_t(n);
    }
    return true;
}

// Whether more input waits, without blocking.
bool en_attente()
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        const std::string option = argv[1];
        if (option == "-h" || option == "--aide") {
            std::cout << "usage : quarn-lsp\n"
                         "Serveur de langage (LSP) des sources de quarn, sur l'entree et la sortie\n"
                         "standard ; l'editeur le lance. Voir quarn-lsp(1).\n";
            return 0;
        }
        if (option == "-v" || option == "--version") {
            std::cout << "quarn-lsp " << version_quarn << '\n';
            return 0;
        }
        if (option != "--stdio") {
            std::cerr << "quarn-lsp : option inconnue : " << option << "\nEssayez \"quarn-lsp -h\"." << std::endl;
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    // A source's diagnostics may be a megabyte: in a pipe that holds them
    // whole, the server writes them at once instead of waiting on the
    // client's reads 64 KiB at a time. (Where it cannot, nothing changes.)
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    serveur s(std::cerr);
    lecteur_cadres lecteur;
    std::vector<char> tampon(1 << 16);
    bool fin_entree = false;
    while (!fin_entree && !s.fini()) {
        // Everything that has come, then the answers.
        do {
            const ssize_t n = read(STDIN_FILENO, tampon.data(), tampon.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fin_entree = true;
                break;
            }
            lecteur.ajoute(std::string_view(tampon.data(), std::size_t(n)));
        } while (en_attente());

        std::deque<std::string> corps;
        std::string probleme;
        while (std::optional<std::string> c = lecteur.suivant(probleme)) {
            corps.push_back(std::move(*c));
            if (!probleme.empty()) {
                std::cerr << "quarn-lsp : " << probleme << std::endl;
                probleme.clear();
            }
        }
        if (!probleme.empty())
            std::cerr << "quarn-lsp : " << probleme << std::endl;
        for (const std::string& c : corps)
            if (c.find("$/cancelRequest") != std::string::npos) {
                const json m = json::parse(c, nullptr, false);
                if (m.is_object() && m.value("method", "") == "$/cancelRequest" && m.contains("params")
                    && m["params"].is_object() && m["params"].contains("id"))
                    s.annule(m["params"]["id"]);
            }
        std::vector<std::string> envoie;
        for (const std::string& c : corps) {
            s.recoit(c, envoie);
            if (s.fini())
                break;
        }
        s.publie(envoie);
        std::string sortie;
        for (const std::string& e : envoie)
            sortie += encadre(e);
        if (!ecrit_tout(sortie))
            return 1;  // the client is gone
    }
    return s.statut();
}
