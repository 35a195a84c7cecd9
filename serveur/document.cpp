#include "serveur/document.h"

#include <algorithm>

#include "modele/caracteres.h"

document::document(std::string texte, long version, codage c) : version(version), texte_(std::move(texte)), codage_(c)
{
    change();
}

void document::remplace(long debut, long fin, std::string_view t)
{
    const long n = long(texte_.size());
    debut = std::clamp(debut, 0L, n);
    fin = std::clamp(fin, debut, n);
    texte_.replace(std::size_t(debut), std::size_t(fin - debut), t);
    change();
}

void document::remplace_tout(std::string t)
{
    texte_ = std::move(t);
    change();
}

void document::change()
{
    analyse_.reset();
    avec_jetons_.reset();
    carte_.reset();
    cr_retires_.clear();
    replie_.clear();
    if (texte_.find('\r') == std::string::npos)
        return;
    replie_ = texte_;
    bool cr = false;
    replie_.resize(replie_crlf(replie_.data(), replie_.size(), true, cr));
    // Where the CRs went: the source is the text less them.
    long s = 0;
    for (std::size_t i = 0; i < texte_.size(); ++i) {
        if (texte_[i] == '\r' && i + 1 < texte_.size() && texte_[i + 1] == '\n') {
            cr_retires_.push_back(std::int32_t(s));
            continue;
        }
        ++s;
    }
}

const source_analysee& document::analyse()
{
    if (!analyse_) {
        options_analyse options;
        options.limite_erreurs = limite_erreurs_habituelle;
        analyse_ = std::make_unique<source_analysee>(::analyse(source(), options));
    }
    return *analyse_;
}

const source_analysee& document::analyse_avec_jetons()
{
    if (!avec_jetons_) {
        options_analyse options;
        options.jetons = true;
        options.limite_erreurs = limite_erreurs_habituelle;
        avec_jetons_ = std::make_unique<source_analysee>(::analyse(source(), options));
    }
    return *avec_jetons_;
}

const carte_positions& document::carte()
{
    if (!carte_)
        carte_ = std::make_unique<carte_positions>(texte_, codage_);
    return *carte_;
}

long document::vers_client(long o) const
{
    // The CRs left out before o: those whose line feed comes before it
    // (a line feed itself maps to its CR, where the line ends).
    const auto avant = std::lower_bound(cr_retires_.begin(), cr_retires_.end(), o);
    return o + long(avant - cr_retires_.begin());
}

long document::vers_source(long o) const
{
    if (cr_retires_.empty())
        return o;
    // The CRs of the client's text before o: the k-th one left out stands
    // at cr_retires_[k] + k there.
    long bas = 0, haut = long(cr_retires_.size());
    while (bas < haut) {
        const long milieu = (bas + haut) / 2;
        if (cr_retires_[std::size_t(milieu)] + milieu < o)
            bas = milieu + 1;
        else
            haut = milieu;
    }
    return o - bas;
}
