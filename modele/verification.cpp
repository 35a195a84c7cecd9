// The checks of a program once parsed and resolved, and the messages of an
// analysis put in order.
#include "modele/verification.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <utility>

#include "util/Stringpp.h"

// ------------------------------------------------------------ the messages

void redaction::compte(const message& m)
{
    a.erreurs += m.niveau == gravite::erreur;
    a.avertissements += m.niveau == gravite::avertissement;
}

void redaction::ajoute(message m)
{
    compte(m);
    const bool erreur = m.niveau == gravite::erreur;
    if (erreur && au_dela(gardees_))
        return;  // counted; termine() tells how many
    gardees_ += erreur;
    // The parse finds them nearly in order: mostly at the end, after the
    // held ones at the same place.
    const long cle = m.position;
    const auto apres = std::upper_bound(tenus_.begin(), tenus_.end(), cle,
                                        [](long c, const tenu& t) { return c < t.cle; });
    tenus_.insert(apres, {cle, std::move(m)});
}

message& redaction::ajoute_a_l_enonce(message m, long cle)
{
    compte(m);
    const long c = cle >= 0 ? cle : m.position;
    enonce_.push_back({c, std::move(m)});
    return enonce_.back().m;
}

void redaction::donne(message& m, long cle)
{
    if (m.niveau == gravite::erreur && au_dela(donnees_)) {
        omise_ = cle;
        return;
    }
    if (m.niveau == gravite::note && cle == omise_ && cle != m.position)
        return;
    donnees_ += m.niveau == gravite::erreur;
    if (recepteur_ != nullptr)
        recepteur_->recoit(m, a);
    else
        a.messages.push_back(std::move(m));
}

void redaction::donne_tenus_jusqu_a(long cle)
{
    for (; suivant_ < tenus_.size() && tenus_[suivant_].cle <= cle; ++suivant_)
        donne(tenus_[suivant_].m, tenus_[suivant_].cle);
}

void redaction::donne_enonce()
{
    // A few messages at most: in order of their keys, the first made
    // first at equal keys.
    for (std::size_t i = 1; i < enonce_.size(); ++i)
        for (std::size_t j = i; j > 0 && enonce_[j].cle < enonce_[j - 1].cle; --j)
            std::swap(enonce_[j], enonce_[j - 1]);
    for (tenu& t : enonce_) {
        donne_tenus_jusqu_a(t.cle);
        donne(t.m, t.cle);
    }
    enonce_.clear();
}

void redaction::termine()
{
    fin_d_enonce();
    donne_tenus_jusqu_a(std::numeric_limits<long>::max());
    tenus_.clear();
    a.erreurs_omises = a.erreurs - int(donnees_);
    if (recepteur_ != nullptr)
        recepteur_->fin();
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

    message& ajoute(gravite niveau, sorte_message sorte, long position, long debut, long fin, std::string texte,
                    std::optional<probleme> origine = std::nullopt, long cle = -1, std::string_view conseil = {},
                    std::string_view liaison = " : ");
    // A message about the operand or token at position: the underline covers
    // its word.
    void ajoute_mot(gravite niveau, sorte_message sorte, long position, std::string texte);

    // The warnings of one statement's operand and address.
    void verifie_enonce(long entree, const enonce& l);
    void operande_instruction(long entree, const enonce& l);
    void operande_org(const enonce& l);
    void chiffres(const pile_place& p, std::string_view operande, const nombre_lu& n);
    void depassement(long entree, const enonce& l);
    void fait_de_resolution(probleme quoi, const enonce& l);
    void etiquette_inutile(long entree, const enonce& l);
    void texte_apres_end();

    redaction& r_;
    source_analysee& a_;
    const std::string_view texte_;
    const faits_d_analyse& faits_;
    const std::vector<enonce>& enonces_;
    // The labels' and the size's facts, each with the statement it stands
    // in, kept until the walk reaches it; past the limit of errors they
    // are only counted, so that a source of a million missing labels keeps
    // a hundred.
    struct fait {
        probleme quoi;
        std::int32_t entree;
    };
    std::vector<fait> faits_resolution_;
    // What the walk carries from one statement to the next: whether code
    // came before (for ORG), whether the stretch of code since the last
    // directive was reported past $FFFF.
    bool code_vu_ = false;
    bool depassement_signale_ = false;
    // Missing labels' hints: the labels by their names in lower case,
    // made at the first missing one.
    std::unordered_map<std::string, std::size_t> par_minuscules_;
};

message& verificateur::ajoute(gravite niveau, sorte_message sorte, long position, long debut, long fin,
                              std::string texte, std::optional<probleme> origine, long cle, std::string_view conseil,
                              std::string_view liaison)
{
    message m(niveau, sorte, position, debut, std::max(fin, debut + 1), std::move(texte), conseil, liaison);
    m.origine = origine;
    return r_.ajoute_a_l_enonce(std::move(m), cle);
}

void verificateur::ajoute_mot(gravite niveau, sorte_message sorte, long position, std::string texte)
{
    long fin = position;
    while (fin < long(texte_.size()) && texte_[std::size_t(fin)] != ' ' && texte_[std::size_t(fin)] != '\t'
           && texte_[std::size_t(fin)] != '\n' && texte_[std::size_t(fin)] != '/')
        ++fin;
    ajoute(niveau, sorte, position, position, fin, std::move(texte));
}

// The messages come statement by statement, in source order, each
// statement's as soon as it is checked; the text after END last. Between
// messages at the same place, the order in which a statement's are made
// decides: its operand, its code past $FFFF, its label and size errors,
// its label never used.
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
    // The facts of both series and the size's, in the order of their
    // statements; a statement's in the order of the series.
    const long de_trop = instruction_de_trop(enonces_);
    if (de_trop >= 0)
        faits_resolution_.push_back({probleme::programme_trop_long, std::int32_t(de_trop)});
    std::stable_sort(faits_resolution_.begin(), faits_resolution_.end(),
                     [](const fait& x, const fait& y) { return x.entree < y.entree; });
    std::size_t prochain = 0;
    for (long entree = 0; entree < long(enonces_.size()); ++entree) {
        if (!avertissements) {  // only the statements with a fact
            if (prochain == faits_resolution_.size())
                break;
            entree = faits_resolution_[prochain].entree;
        }
        const enonce& l = enonces_[std::size_t(entree)];
        if (avertissements)
            verifie_enonce(entree, l);
        for (; prochain < faits_resolution_.size() && faits_resolution_[prochain].entree == entree; ++prochain)
            fait_de_resolution(faits_resolution_[prochain].quoi, l);
        if (avertissements)
            etiquette_inutile(entree, l);
        r_.fin_d_enonce();
    }
    if (avertissements)
        texte_apres_end();
    r_.fin_d_enonce();
}

void verificateur::verifie_enonce(long entree, const enonce& l)
{
    if (l.genre == LIGNE_INSTRUCTION) {
        operande_instruction(entree, l);
        code_vu_ = true;
    } else if (l.genre == LIGNE_DIRECTIVE) {
        operande_org(l);
    }
    depassement(entree, l);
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

void verificateur::operande_org(const enonce& l)
{
    const pile_place& p = l.place;
    const std::string_view operande = this->operande(l);
    if (code_vu_)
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
// Code is reported once per stretch between directives.
void verificateur::depassement(long entree, const enonce& l)
{
    if (l.genre == LIGNE_COMMENTAIRE)
        return;
    const pile_place& p = l.place;
    const std::uint32_t adresse = a_.resolue.adresses[std::size_t(entree)];
    if (l.genre == LIGNE_DIRECTIVE) {
        depassement_signale_ = false;
    } else if (l.genre == LIGNE_INSTRUCTION && !depassement_signale_) {
        const std::uint64_t fin = std::uint64_t(adresse) + std::uint64_t(internal_taille_inst[std::size_t(l.inst)]);
        if (fin > 0x10000) {
            depassement_signale_ = true;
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

void verificateur::fait_de_resolution(probleme quoi, const enonce& l)
{
    const pile_place& p = l.place;
    const std::string nom(operande(l));
    switch (quoi) {
    case probleme::etiquette_double: {
        const pile_place& premiere = place(a_.resolue.cherche(nom)->entree);
        message& m = ajoute(gravite::erreur, sorte_message::etiquette_double, p.jeton, p.jeton,
                            p.jeton + long(nom.size()), "etiquette \"" + nom + "\" deja definie", quoi);
        m.debut_enonce = p.debut;
        m.lie = premiere.jeton;
        m.lie_fin = premiere.jeton + long(nom.size());
        ajoute(gravite::note, sorte_message::premiere_definition, premiere.jeton, premiere.jeton,
               premiere.jeton + long(nom.size()), "premiere definition de \"" + nom + "\"", std::nullopt, p.jeton);
        break;
    }
    case probleme::etiquette_introuvable: {
        // A missing label that a defined one spells in other letter case:
        // the first such label defined, found by its name in lower case.
        if (par_minuscules_.empty())
            for (std::size_t i = a_.resolue.etiquettes.size(); i-- > 0;)
                par_minuscules_[en_minuscules(std::string(a_.resolue.etiquettes[i].nom))] = i;
        std::string conseil;
        const auto voisine = par_minuscules_.find(en_minuscules(nom));
        if (voisine != par_minuscules_.end())
            conseil = texte_de({"\"", a_.resolue.etiquettes[voisine->second].nom, "\" existe : les capitales comptent"});
        ajoute(gravite::erreur, sorte_message::etiquette_introuvable, p.operande, p.operande,
               p.operande + long(nom.size()), "etiquette \"" + nom + "\" introuvable", quoi, -1, conseil, " ; ")
            .debut_enonce = p.debut;
        break;
    }
    case probleme::programme_trop_long:
        ajoute(gravite::erreur, sorte_message::programme_trop_long, p.jeton, p.jeton, p.jeton + 1,
               "programme trop long : avec cette instruction, le fichier machine depasserait 65535 octets", quoi)
            .debut_enonce = p.debut;
        break;
    default:
        break;
    }
}

// A label defined (first here) and never named by an instruction.
void verificateur::etiquette_inutile(long entree, const enonce& l)
{
    if (l.genre != LIGNE_ETIQUETTE)
        return;
    const std::int32_t rang = a_.resolue.etiquette_de[std::size_t(entree)];
    if (rang < 0)
        return;
    const etiquette_definie& e = a_.resolue.etiquettes[std::size_t(rang)];
    if (e.utilisations != 0)
        return;
    const pile_place& p = l.place;
    ajoute(gravite::avertissement, sorte_message::etiquette_inutile, p.jeton, p.jeton, p.jeton + long(e.nom.size()),
           texte_de({"etiquette \"", e.nom, "\" definie mais jamais utilisee"}));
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
