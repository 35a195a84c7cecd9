// The checks of a program once parsed and resolved, and the messages of an
// analysis put in order.
#include "modele/verification.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "util/Stringpp.h"

// ------------------------------------------------------------ the messages

bool redaction::ajoute(message m, long cle)
{
    const bool erreur = m.niveau == gravite::erreur;
    a.erreurs += erreur;
    a.avertissements += m.niveau == gravite::avertissement;
    if (erreur && au_dela(gardees_))
        return false;  // counted; range() tells how many
    gardees_ += erreur;
    cles_.push_back(cle >= 0 ? cle : m.position);
    a.messages.push_back(std::move(m));
    return true;
}

void redaction::range()
{
    // The messages are put into source order where they stand, cycle by
    // cycle of the permutation (a second vector of them would be as large
    // again), then those past the limit of errors go.
    std::vector<std::size_t> ordre(cles_.size());  // the message that goes to each place
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(), [this](std::size_t x, std::size_t y) { return cles_[x] < cles_[y]; });
    std::vector<message>& m = a.messages;
    for (std::size_t debut = 0; debut < ordre.size(); ++debut) {
        if (ordre[debut] == debut)
            continue;
        message tenu = std::move(m[debut]);
        const long cle_tenue = cles_[debut];
        std::size_t ici = debut;
        while (ordre[ici] != debut) {
            const std::size_t de = ordre[ici];
            m[ici] = std::move(m[de]);
            cles_[ici] = cles_[de];
            ordre[ici] = ici;
            ici = de;
        }
        m[ici] = std::move(tenu);
        cles_[ici] = cle_tenue;
        ordre[ici] = ici;
    }
    long gardees = 0;
    long omise = -1;  // the key of the last error left out, whose notes go too
    std::size_t garde = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].niveau == gravite::erreur && au_dela(gardees)) {
            omise = cles_[i];
            continue;
        }
        if (m[i].niveau == gravite::note && cles_[i] == omise && cles_[i] != m[i].position)
            continue;
        gardees += m[i].niveau == gravite::erreur;
        if (garde != i)
            m[garde] = std::move(m[i]);
        ++garde;
    }
    m.erase(m.begin() + long(garde), m.end());
    a.erreurs_omises = a.erreurs - int(gardees);
    cles_.clear();
}

// ------------------------------------------------------------ the program

namespace {

// One text from its pieces, in one allocation: the benchmark's sources get
// thousands of warnings.
std::string texte_de(std::initializer_list<std::string_view> morceaux)
{
    std::size_t longueur = 0;
    for (const std::string_view m : morceaux)
        longueur += m.size();
    std::string texte;
    texte.reserve(longueur);
    for (const std::string_view m : morceaux)
        texte.append(m);
    return texte;
}

// "$" and v in upper-case hexadecimal, at least `chiffres` digits.
std::string hex(std::uint32_t v, int chiffres)
{
    char texte[10] = {'$'};
    return std::string(texte, ecrit_hex(texte + 1, v, chiffres));
}

bool hors_limites(const nombre_lu& n, long long bas, long long haut)
{
    return n.enorme || n.exacte < bas || n.exacte > haut;
}

class verificateur {
public:
    verificateur(redaction& r, const faits_d_analyse& faits)
        : r_(r), a_(r.a), texte_(r.texte), faits_(faits), enonces_(a_.enonces)
    {
    }

    void lance(bool avertissements);

private:
    const pile_place& place(long entree) const { return enonces_[std::size_t(entree)].place; }
    std::string_view operande(const enonce& e) const { return texte_operande(e, texte_); }

    bool ajoute(gravite niveau, sorte_message sorte, long position, long debut, long fin, std::string texte,
                std::optional<probleme> origine = std::nullopt, long cle = -1, std::string_view conseil = {},
                std::string_view liaison = " : ");
    // A message about the operand or token at position: the underline covers
    // its word.
    void ajoute_mot(gravite niveau, sorte_message sorte, long position, std::string texte);

    void operandes();
    void operande_instruction(long entree, const enonce& l);
    void operande_org(long entree, const enonce& l, bool apres_code);
    void chiffres(const pile_place& p, std::string_view operande, const nombre_lu& n);
    void depassements();
    void faits_du_programme();
    void etiquettes_inutiles();
    void texte_apres_end();

    redaction& r_;
    source_analysee& a_;
    const std::string_view texte_;
    const faits_d_analyse& faits_;
    const std::vector<enonce>& enonces_;
    // The labels' and the size's facts, each with the statement it stands
    // in, kept until the operands are checked; past the limit of errors
    // they are only counted, so that a source of a million missing labels
    // keeps a hundred.
    struct fait {
        probleme quoi;
        std::int32_t entree;
    };
    std::vector<fait> faits_resolution_;
};

bool verificateur::ajoute(gravite niveau, sorte_message sorte, long position, long debut, long fin,
                          std::string texte, std::optional<probleme> origine, long cle, std::string_view conseil,
                          std::string_view liaison)
{
    message m(niveau, sorte, position, debut, std::max(fin, debut + 1), std::move(texte), conseil, liaison);
    m.origine = origine;
    return r_.ajoute(std::move(m), cle);
}

void verificateur::ajoute_mot(gravite niveau, sorte_message sorte, long position, std::string texte)
{
    long fin = position;
    while (fin < long(texte_.size()) && texte_[std::size_t(fin)] != ' ' && texte_[std::size_t(fin)] != '\t'
           && texte_[std::size_t(fin)] != '\n' && texte_[std::size_t(fin)] != '/')
        ++fin;
    ajoute(niveau, sorte, position, position, fin, std::move(texte));
}

// The order in which the messages are made decides between messages at
// the same place: the operands' warnings, the code past $FFFF, the label
// and size errors, the labels never used, the text after END.
void verificateur::lance(bool avertissements)
{
    // Label resolution names a statement by the rank of its record; the
    // facts of a series come in source order, so one walk along the
    // statements finds each.
    class recueil : public rapporteur {
    public:
        explicit recueil(verificateur& v) : v_(v) {}
        bool signale(const diagnostic& d) override
        {
            if (d.quoi != probleme::etiquette_double && d.quoi != probleme::etiquette_introuvable)
                return true;
            if (d.quoi == probleme::etiquette_introuvable && v_.faits_.etiquette_perdue(d.texte))
                return true;  // its definition stands in a statement already reported
            if (d.quoi != serie_) {
                serie_ = d.quoi;
                gardes_ = 0;
                entrees_ = entrees_par_rang<std::vector<enonce>>(v_.enonces_);
            }
            if (v_.r_.au_dela(gardes_)) {
                v_.r_.compte_erreur();
                return true;
            }
            ++gardes_;
            v_.faits_resolution_.push_back({d.quoi, std::int32_t(entrees_.entree(d.enonce))});
            return true;
        }

    private:
        verificateur& v_;
        probleme serie_ = probleme::directive_inconnue;
        long gardes_ = 0;
        entrees_par_rang<std::vector<enonce>> entrees_{v_.enonces_};
    } recueil(*this);
    a_.resolue = resout(enonces_, texte_, recueil);
    if (avertissements) {
        operandes();
        depassements();
    }
    faits_du_programme();
    if (avertissements) {
        etiquettes_inutiles();
        texte_apres_end();
    }
}

void verificateur::operandes()
{
    bool code_vu = false;
    long entree = 0;
    for (const enonce& e : enonces_) {
        if (e.genre == LIGNE_INSTRUCTION) {
            operande_instruction(entree, e);
            code_vu = true;
        } else if (e.genre == LIGNE_DIRECTIVE) {
            operande_org(entree, e, code_vu);
        }
        ++entree;
    }
}

void verificateur::operande_instruction(long entree, const enonce& l)
{
    const pile_place& p = l.place;
    const pile_instruction& i = jeu_instructions[std::size_t(l.inst)];
    const std::string_view operande = this->operande(l);
    const std::string_view nom = i.mnemonique;
    if (operande.empty()) {
        if (i.operande != operande_codee::aucune)
            ajoute(gravite::avertissement, sorte_message::operande_manquante, p.jeton, p.jeton,
                   p.jeton + long(nom.size()), texte_de({nom, " attend une operande : quarn prend 0"}));
        return;
    }
    const bool etiquette = operande.back() == ':';
    const std::int32_t rang = a_.resolue.etiquette_de[std::size_t(entree)];
    if (i.operande == operande_codee::aucune) {
        ajoute_mot(gravite::avertissement, sorte_message::operande_ignoree, p.operande,
                   etiquette && i.relative
                       ? texte_de({nom, " n'a pas d'operande : l'etiquette \"", operande,
                                   "\" n'est pas codee (elle doit tout de meme exister)"})
                   : etiquette ? texte_de({nom, " n'a pas d'operande : \"", operande,
                                           "\" est ignoree (l'etiquette doit tout de meme exister)"})
                               : texte_de({nom, " n'a pas d'operande : \"", operande, "\" est ignore"}));
        return;
    }
    if (etiquette) {
        // PUSHI keeps the low 8 bits of a label's address.
        if (i.operande == operande_codee::octet && rang >= 0) {
            const std::uint32_t adresse = a_.resolue.etiquettes[std::size_t(rang)].adresse;
            if ((adresse & 0xFFFF) > 0xFF)
                ajoute_mot(gravite::avertissement, sorte_message::adresse_tronquee, p.operande,
                           texte_de({nom, " garde les 8 bits de poids faible de l'adresse de \"", operande, "\" (",
                                     hex(adresse & 0xFFFF, 4), ") : ", hex(adresse & 0xFF, 2), " (",
                                     std::to_string(adresse & 0xFF), ")"}));
        }
        return;
    }
    const nombre_lu n = lit_nombre(operande);
    chiffres(p, operande, n);
    const bool octet = i.operande == operande_codee::octet;
    if (hors_limites(n, octet ? -128 : -32768, octet ? 255 : 65535)) {
        const std::uint32_t garde = std::uint32_t(valeur_operande(operande)) & (octet ? 0xFFu : 0xFFFFu);
        ajoute_mot(gravite::avertissement, sorte_message::valeur_tronquee, p.operande,
                   texte_de({"la valeur ", operande, " ne tient pas sur ", octet ? "8" : "16", " bits, ", nom,
                             " garde ", hex(garde, octet ? 2 : 4), " (", std::to_string(garde), ")"}));
    }
}

void verificateur::operande_org(long, const enonce& l, bool apres_code)
{
    const pile_place& p = l.place;
    const std::string_view operande = this->operande(l);
    if (apres_code)
        ajoute(gravite::avertissement, sorte_message::org_apres_code, p.jeton, p.jeton, p.jeton + 3,
               "ORG apres la premiere instruction deplace les etiquettes qui suivent, pas le code : "
               "ses octets restent colles a ceux de l'instruction precedente");
    if (operande.empty()) {
        ajoute(gravite::avertissement, sorte_message::org_sans_adresse, p.jeton, p.jeton, p.jeton + 3,
               "ORG sans adresse : quarn prend 0");
        return;
    }
    const std::uint32_t valeur = std::uint32_t(valeur_operande(operande));
    if (operande.back() == ':') {
        ajoute_mot(gravite::avertissement, sorte_message::org_etiquette, p.operande,
                   texte_de({"ORG ne cherche pas l'etiquette \"", operande,
                             "\" : il lit son texte comme un nombre decimal et prend ", std::to_string(valeur), " (",
                             hex(valeur, 4), ")"}));
        return;
    }
    const nombre_lu n = lit_nombre(operande);
    chiffres(p, operande, n);
    if (hors_limites(n, 0, 65535))
        ajoute_mot(gravite::avertissement, sorte_message::org_hors_limites, p.operande,
                   texte_de({"l'adresse ", operande, " sort de 0..65535 : les adresses ont 16 bits, ORG vaut ",
                             hex(valeur & 0xFFFF, 4), " (", std::to_string(valeur & 0xFFFF), ")"}));
}

// A digit outside the number's base, with what quarn reads.
void verificateur::chiffres(const pile_place& p, std::string_view operande, const nombre_lu& n)
{
    if (n.intrus == 0)
        return;
    const char intrus[] = {n.intrus, '\0'};
    std::string texte = texte_de({"\"", operande, "\" : \"", intrus, "\" n'est pas un chiffre ", n.base, " ; quarn "});
    if (n.intrus == '_' && std::string_view(n.base) == "hexadecimal")
        texte += "le compte comme 0 et ";
    texte += "lit " + std::to_string(valeur_operande(operande));
    if (a_.resolue.cherche(std::string(operande) + ":") != nullptr)
        texte += texte_de({" (voulez-vous dire l'etiquette \"", operande, ":\" ?)"});
    ajoute_mot(gravite::avertissement, sorte_message::chiffre_hors_base, p.operande, std::move(texte));
}

// Code and labels past $FFFF: the machine's addresses have 16 bits.
void verificateur::depassements()
{
    bool signale = false;  // once per stretch of code
    long entree = -1;
    for (const enonce& l : enonces_) {
        ++entree;
        if (l.genre == LIGNE_COMMENTAIRE)
            continue;
        const pile_place& p = place(entree);
        const std::uint32_t adresse = a_.resolue.adresses[std::size_t(entree)];
        if (l.genre == LIGNE_DIRECTIVE) {
            signale = false;
        } else if (l.genre == LIGNE_INSTRUCTION && !signale) {
            const std::uint64_t fin = std::uint64_t(adresse) + std::uint64_t(internal_taille_inst[std::size_t(l.inst)]);
            if (fin > 0x10000) {
                signale = true;
                ajoute(gravite::avertissement, sorte_message::code_au_dela, p.jeton, p.jeton, p.jeton + 1,
                       "le code depasse l'adresse $FFFF : les adresses ont 16 bits et repartent de $0000");
            }
        } else if (l.genre == LIGNE_ETIQUETTE && adresse > 0xFFFF) {
            const std::string_view nom = operande(l);
            ajoute(gravite::avertissement, sorte_message::etiquette_au_dela, p.jeton, p.jeton,
                   p.jeton + long(nom.size()),
                   texte_de({"l'etiquette \"", nom, "\" est a l'adresse ", hex(adresse, 4)})
                       + ", au-dela de $FFFF : les adresses ont 16 bits, elle vaut " + hex(adresse & 0xFFFF, 4));
        }
    }
}

void verificateur::faits_du_programme()
{
    const long de_trop = instruction_de_trop(enonces_);
    if (de_trop >= 0)
        faits_resolution_.push_back({probleme::programme_trop_long, std::int32_t(de_trop)});
    // A missing label that a defined one spells in other letter case: the
    // first such label defined, found by its name in lower case.
    std::unordered_map<std::string, std::size_t> par_minuscules;
    std::optional<probleme> serie;
    for (const fait& f : faits_resolution_) {
        if (serie != f.quoi) {
            r_.nouvelle_serie();
            serie = f.quoi;
        }
        const enonce& l = enonces_[std::size_t(f.entree)];
        const pile_place& p = l.place;
        const std::string nom(operande(l));
        switch (f.quoi) {
        case probleme::etiquette_double: {
            const pile_place& premiere = place(a_.resolue.cherche(nom)->entree);
            if (!ajoute(gravite::erreur, sorte_message::etiquette_double, p.jeton, p.jeton,
                        p.jeton + long(nom.size()), "etiquette \"" + nom + "\" deja definie", f.quoi))
                break;
            message& m = a_.messages.back();
            m.debut_enonce = p.debut;
            m.lie = premiere.jeton;
            m.lie_fin = premiere.jeton + long(nom.size());
            ajoute(gravite::note, sorte_message::premiere_definition, premiere.jeton, premiere.jeton,
                   premiere.jeton + long(nom.size()), "premiere definition de \"" + nom + "\"", std::nullopt,
                   p.jeton);
            break;
        }
        case probleme::etiquette_introuvable: {
            if (par_minuscules.empty())
                for (std::size_t i = a_.resolue.etiquettes.size(); i-- > 0;)
                    par_minuscules[en_minuscules(std::string(a_.resolue.etiquettes[i].nom))] = i;
            std::string conseil;
            const auto voisine = par_minuscules.find(en_minuscules(nom));
            if (voisine != par_minuscules.end())
                conseil = texte_de({"\"", a_.resolue.etiquettes[voisine->second].nom, "\" existe : les capitales comptent"});
            if (!ajoute(gravite::erreur, sorte_message::etiquette_introuvable, p.operande, p.operande,
                        p.operande + long(nom.size()), "etiquette \"" + nom + "\" introuvable", f.quoi, -1,
                        conseil, " ; "))
                break;
            a_.messages.back().debut_enonce = p.debut;
            break;
        }
        case probleme::programme_trop_long:
            if (!ajoute(gravite::erreur, sorte_message::programme_trop_long, p.jeton, p.jeton, p.jeton + 1,
                        "programme trop long : avec cette instruction, le fichier machine depasserait 65535 octets",
                        f.quoi))
                break;
            a_.messages.back().debut_enonce = p.debut;
            break;
        default:
            break;
        }
    }
}

void verificateur::etiquettes_inutiles()
{
    for (const etiquette_definie& e : a_.resolue.etiquettes)
        if (e.utilisations == 0) {
            const pile_place& p = place(e.entree);
            ajoute(gravite::avertissement, sorte_message::etiquette_inutile, p.jeton, p.jeton,
                   p.jeton + long(e.nom.size()), texte_de({"etiquette \"", e.nom, "\" definie mais jamais utilisee"}));
        }
}

// quarn reads nothing after END: a note when anything but blanks and
// comments stands there.
void verificateur::texte_apres_end()
{
    if (!a_.fin_atteinte)
        return;
    long p = a_.apres_fin;
    const long n = long(texte_.size());
    while (p < n) {
        const char c = texte_[std::size_t(p)];
        if (c == ' ' || c == '\t' || c == '\n') {
            ++p;
            continue;
        }
        if (c == '/' && p + 1 < n && texte_[std::size_t(p + 1)] == '*') {
            const std::size_t fin = texte_.find("*/", std::size_t(p + 2));
            const long fin_ligne = fin_enonce(texte_, p);
            if (fin != std::string::npos && long(fin) < fin_ligne) {
                p = long(fin) + 2;
                continue;
            }
        }
        ajoute(gravite::note, sorte_message::texte_apres_end, p, p, fin_enonce(texte_, p),
               "le texte apres END n'est pas lu");
        return;
    }
}

}  // namespace

void verifie_programme(redaction& r, const faits_d_analyse& faits, bool avertissements)
{
    // Room for a warning every other statement at once (past that, the
    // messages grow as before): pages never written to cost nothing.
    if (avertissements)
        r.prevoit(r.a.enonces.size() / 2 + 16);
    verificateur(r, faits).lance(avertissements);
}
