/*
 * Turns protocol places into byte offsets, finds what stands there in the analysed source, and
 * turns spans back into protocol ranges. A place goes through document::decalage, enonce_a finds
 * the statement by binary search, and etiquette_a narrows it to a label; hover, definition,
 * references, highlight and rename start from that. The analysis keeps enonces, resolue.adresses
 * and codes in parallel, so one statement index reads all three. A null answer means nothing was
 * found at the place, while a filled refus says why an edit was turned down.
 */
#include "serveur/reponses.h"

#include <algorithm>
#include <cstdio>

#include "modele/caracteres.h"
#include "modele/corrections.h"
#include "modele/formatage.h"
#include "modele/verification.h"
#include "serveur/serveur.h"

namespace {

// Kinds of the protocol.
constexpr int gravite_erreur = 1, gravite_avertissement = 2, gravite_information = 3;
// It starts with its own comma because diagnostic_texte pastes it straight after the message
// field.
constexpr std::string_view etiquette_inutile_tag = ",\"tags\":[1]";  // DiagnosticTag.Unnecessary
constexpr int symbole_constante = 14;                                 // SymbolKind.Constant
constexpr int completion_mot_cle = 14, completion_reference = 18;     // CompletionItemKind
constexpr int surlignage_lecture = 2, surlignage_ecriture = 3;        // DocumentHighlightKind

// The semantic token types and modifiers, in the legend's order.
enum type_jeton { type_mot_cle, type_etiquette, type_nombre, type_commentaire };
// Modifiers are sent as a bit mask over the legend, so 1 is bit 0, the first modifier of
// legende_jetons.
constexpr int modificateur_declaration = 1;

// Pads with zeros to at least chiffres digits and never cuts: hex(42, 4) gives "$002A", hex(42, 1)
// gives "$2A". A 32-bit value takes at most 8 digits, which fits t for the small widths used here.
std::string hex(std::uint32_t v, int chiffres)
{
    char t[16];
    std::snprintf(t, sizeof t, "$%0*X", chiffres, v);
    return t;
}

// Takes bits from the low end and puts each in front, so 5 builds "1", "01", "101" and returns
// "%101". The loop tests at its end so that 0 still gives one digit, "%0".
std::string binaire(std::uint32_t v)
{
    std::string b;
    do {
        b.insert(b.begin(), char('0' + (v & 1)));
        v >>= 1;
    } while (v != 0);
    return "%" + b;
}

std::string octets_de(const code_enonce& c)
{
    std::string s;
    for (int i = 0; i < c.taille; ++i) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X", c.octets[i]);
        if (i > 0)
            s += ' ';
        s += t;
    }
    return s;
}

json position_json(position_lsp p) { return {{"line", p.ligne}, {"character", p.caractere}}; }

// The two ends round in opposite directions, so a span that cuts a character widens to cover all
// of it.
json plage_json(document& d, long debut, long fin)
{
    return {{"start", position_json(d.position(debut))}, {"end", position_json(d.position_fin(fin))}};
}

json lieu_json(const std::string& uri, document& d, long debut, long fin)
{
    return {{"uri", uri}, {"range", plage_json(d, debut, fin)}};
}

// The statement at offset o of the source, or -1.
long enonce_a(const source_analysee& a, long o)
{
    // Needs enonces sorted by place.debut. The search finds the first statement starting after o,
    // and the answer is the one before it: with starts 0, 10 and 25, both 10 and 12 give index 1.
    // It does not check that o is still inside that statement, so callers that care compare the
    // spans themselves.
    const auto it = std::upper_bound(a.enonces.begin(), a.enonces.end(), o,
                                     [](long x, const enonce& e) { return x < e.place.debut; });
    return it == a.enonces.begin() ? -1 : long(it - a.enonces.begin()) - 1;
}

// A label as it stands in a statement: its definition or an
// instruction's operand.
struct occurrence {
    // A view and not a copy: an occurrence must not outlive the text it points into.
    std::string_view nom;
    long debut;
    long fin;
    bool definition;
    long enonce;
};

// Gives the label that statement e defines or uses, or nothing. An instruction's operand counts as
// a label only when it ends in ":", which is what tells it from a number; the colon stays in nom
// and in the span, so definitions and uses compare equal as they are.
std::optional<occurrence> occurrence_de(const source_analysee& a, std::string_view texte, long e)
{
    const enonce& s = a.enonces[std::size_t(e)];
    if (s.genre == LIGNE_ETIQUETTE)
        return occurrence{texte_operande(s, texte), s.place.jeton, s.place.jeton + s.longueur, true, e};
    if (s.genre == LIGNE_INSTRUCTION && s.place.operande >= 0) {
        const std::string_view o = texte_operande(s, texte);
        if (!o.empty() && o.back() == ':')
            return occurrence{o, s.place.operande, s.place.operande + s.longueur, false, e};
    }
    return std::nullopt;
}

// The label under offset o (its end included, where a cursor stands
// after a word).
std::optional<occurrence> etiquette_a(document& d, long o)
{
    const source_analysee& a = d.analyse();
    const long e = enonce_a(a, o);
    if (e < 0)
        return std::nullopt;
    // The statement found may start well before o and hold no label there, so its label counts
    // only if o lies within the label's own span.
    const std::optional<occurrence> x = occurrence_de(a, d.source(), e);
    if (x && o >= x->debut && o <= x->fin)
        return x;
    return std::nullopt;
}

// Every definition and use of the label nom, in order.
std::vector<occurrence> occurrences(document& d, std::string_view nom)
{
    const source_analysee& a = d.analyse();
    std::vector<occurrence> toutes;
    // Names are compared byte for byte, so case matters. A name defined twice yields two
    // occurrences marked as definitions.
    for (long e = 0; e < long(a.enonces.size()); ++e)
        if (const std::optional<occurrence> x = occurrence_de(a, d.source(), e); x && x->nom == nom)
            toutes.push_back(*x);
    return toutes;
}

// The relative flag is looked at only once the no-operand and 8-bit cases are gone, so it matters
// here for 16-bit operands alone.
const char* nature_operande(const pile_instruction& i)
{
    if (i.operande == operande_codee::aucune)
        return "sans operande";
    if (i.operande == operande_codee::octet)
        return "operande de 8 bits";
    return i.relative ? "distance de branchement de 16 bits" : "operande de 16 bits";
}

std::string detail_instruction(const pile_instruction& i)
{
    return "code " + std::to_string(i.code) + ", " + std::to_string(i.taille) + (i.taille > 1 ? " octets, " : " octet, ")
           + nature_operande(i);
}

json markdown(const std::string& texte) { return {{"kind", "markdown"}, {"value", texte}}; }

}  // namespace

// at() throws when a field is missing and get() when it has the wrong type; serveur::recoit
// catches both and answers that the parameters are invalid.
position_lsp position_de(const json& params)
{
    const json& p = params.at("position");
    return {p.at("line").get<long>(), p.at("character").get<long>()};
}

plage_lsp plage_de(const json& r)
{
    return {{r.at("start").at("line").get<long>(), r.at("start").at("character").get<long>()},
            {r.at("end").at("line").get<long>(), r.at("end").at("character").get<long>()}};
}

// Tokens are sent as indices into these lists, so tokenTypes must keep the order of type_jeton:
// type_etiquette is 1 and shows as "function". Adding or moving a type means changing both
// together.
json legende_jetons()
{
    return {{"tokenTypes", {"keyword", "function", "number", "comment"}}, {"tokenModifiers", {"declaration"}}};
}

namespace {

int gravite_lsp(gravite g)
{
    return g == gravite::erreur ? gravite_erreur : g == gravite::avertissement ? gravite_avertissement : gravite_information;
}

// s as a JSON string, quotes included; bytes that are not UTF-8 become
// U+FFFD (a message quotes a word cut after 40 bytes).
void chaine_json(std::string& sortie, std::string_view s)
{
    sortie += '"';
    for (std::size_t i = 0; i < s.size();) {
        // A run of characters that stand for themselves, at once.
        std::size_t j = i;
        // Quotes, backslashes, control characters and bytes from 0x80 on stop the run, since each
        // needs its own handling below.
        while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) < 0x80
               && s[j] != '"' && s[j] != '\\')
            ++j;
        if (j > i) {
            sortie.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\') {
                sortie += '\\';
                sortie += char(c);
            } else if (c < 0x20) {
                char t[8];
                std::snprintf(t, sizeof t, "\\u%04x", c);
                sortie += t;
            } else {
                sortie += char(c);
            }
            ++i;
            continue;
        }
        // The lead byte gives the length of the sequence. Continuation bytes (0x80 to 0xBF) and
        // the leads 0xC0 and 0xC1, which begin no valid character, give 0 and are replaced.
        const std::size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The length is checked before the following bytes are read, so a character cut at the end
        // of s is not read past it. A lone 0xC3 at the end wants 2 bytes, has 1, and becomes
        // U+FFFD; only that one byte is skipped, so whatever follows a bad byte is examined
        // afresh.
        bool valide = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; valide && k < n; ++k)
            valide = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (valide) {
            sortie.append(s.substr(i, n));
            i += n;
        } else {
            sortie += "\xEF\xBF\xBD";
            ++i;
        }
    }
    sortie += '"';
}

void position_texte(std::string& sortie, position_lsp p)
{
    sortie += "{\"line\":";
    sortie += std::to_string(p.ligne);
    sortie += ",\"character\":";
    sortie += std::to_string(p.caractere);
    sortie += '}';
}

// The text twin of plage_json: both must round the ends alike, or a diagnostic and the answers
// about the same span would disagree.
void plage_texte(std::string& sortie, document& d, long debut, long fin)
{
    sortie += "{\"start\":";
    position_texte(sortie, d.position(debut));
    sortie += ",\"end\":";
    position_texte(sortie, d.position_fin(fin));
    sortie += '}';
}

// One diagnostic as JSON text.
void diagnostic_texte(std::string& sortie, const std::string& uri, document& d, const message& m)
{
    sortie += "{\"range\":";
    plage_texte(sortie, d, m.debut, m.fin);
    sortie += ",\"severity\":";
    // One digit is enough because gravite_lsp returns 1, 2 or 3.
    sortie += char('0' + gravite_lsp(m.niveau));
    sortie += ",\"code\":";
    chaine_json(sortie, nom_sorte(m.sorte));
    sortie += ",\"source\":\"quarn\",\"message\":";
    chaine_json(sortie, m.complet());
    if (m.sorte == sorte_message::etiquette_inutile)
        sortie += etiquette_inutile_tag;
    // A negative lie means there is no related place. The test has to come before the substr
    // below, where a negative offset would turn into a huge std::size_t and throw.
    if (m.lie >= 0) {
        const std::string nom(d.source().substr(std::size_t(m.lie), std::size_t(m.lie_fin - m.lie)));
        sortie += ",\"relatedInformation\":[{\"location\":{\"uri\":";
        chaine_json(sortie, uri);
        sortie += ",\"range\":";
        plage_texte(sortie, d, m.lie, m.lie_fin);
        sortie += "},\"message\":";
        chaine_json(sortie, "premiere definition de \"" + nom + "\"");
        sortie += "}]";
    }
    sortie += '}';
}

}  // namespace

// A null d stands for a document no longer open: the notification then carries no version and an
// empty list.
std::string notification_diagnostics(const std::string& uri, document* d)
{
    std::string sortie = "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":";
    chaine_json(sortie, uri);
    if (d != nullptr) {
        sortie += ",\"version\":";
        sortie += std::to_string(d->version);
    }
    sortie += ",\"diagnostics\":[";
    if (d != nullptr) {
        const source_analysee& a = d->analyse();
        // 256 bytes per message is only an estimate that spares repeated growth; a longer text
        // still fits, since the string grows as needed.
        sortie.reserve(sortie.size() + a.messages.size() * 256);
        bool premier = true;
        for (const message& m : a.messages) {
            if (!premier)
                sortie += ',';
            premier = false;
            diagnostic_texte(sortie, uri, *d, m);
        }
    }
    sortie += "]}}";
    return sortie;
}

// Parses the text of diagnostic_texte back, so the diagnostic attached to a fix has the same
// fields as the published one and there is a single place that builds them.
json diagnostic_json(const std::string& uri, document& d, const message& m)
{
    std::string texte;
    diagnostic_texte(texte, uri, d, m);
    return json::parse(texte);
}

// Tries a label first, then the mnemonic, then the operand, then the directive. The label must
// come first: it can also be an instruction's operand, and the operand branch would read it as a
// number.
json survol(document& d, position_lsp p)
{
    const long o = d.decalage(p);
    const source_analysee& a = d.analyse();
    const std::string_view texte = d.source();
    if (const std::optional<occurrence> x = etiquette_a(d, o)) {
        const etiquette_definie* e = a.resolue.cherche(x->nom);
        std::string t = "**" + std::string(x->nom) + "** ";
        if (e == nullptr) {
            t += "n'est definie nulle part";
        } else {
            // entree is the index of the defining statement in enonces, which is how an entry of
            // the label table leads back to a source line.
            const enonce& def = a.enonces[std::size_t(e->entree)];
            t += "adresse " + hex(e->adresse & 0xFFFF, 4) + " (" + std::to_string(e->adresse & 0xFFFF) + "), definie ligne "
                 + std::to_string(def.place.ligne) + ", " + std::to_string(e->utilisations)
                 + (e->utilisations > 1 ? " utilisations" : " utilisation");
        }
        return {{"contents", markdown(t)}, {"range", plage_json(d, x->debut, x->fin)}};
    }
    const long ie = enonce_a(a, o);
    if (ie < 0)
        return nullptr;
    const enonce& e = a.enonces[std::size_t(ie)];
    const std::uint32_t pc = a.resolue.adresses[std::size_t(ie)];
    if (e.genre == LIGNE_INSTRUCTION) {
        const pile_instruction& i = jeu_instructions[std::size_t(e.inst)];
        const long mot = e.place.jeton, fin_mot = mot + long(std::string_view(i.mnemonique).size());
        // Both ends are included, so a cursor just after the last letter still counts as on the
        // word; the blank between mnemonic and operand beyond that gives no hover.
        if (o >= mot && o <= fin_mot) {
            std::string t = "**" + std::string(i.mnemonique) + "** : " + detail_instruction(i) + "\n\nIci : adresse "
                            + hex(pc & 0xFFFF, 4) + ", octets " + octets_de(a.codes[std::size_t(ie)]);
            return {{"contents", markdown(t)}, {"range", plage_json(d, mot, fin_mot)}};
        }
        if (e.place.operande >= 0 && o >= e.place.operande && o <= e.place.operande + e.longueur) {
            const std::string_view operande = texte_operande(e, texte);
            // The value is kept in 32 unsigned bits and shown whole before it is cut to what the
            // instruction stores. 0xFFFFFFFE reads as -2 and as $FFFFFFFE.
            const std::uint32_t v = std::uint32_t(valeur_operande(operande));
            std::string t = "`" + std::string(operande) + "` vaut " + std::to_string(std::int32_t(v)) + " = " + hex(v, 1)
                            + " = " + binaire(v) + "\n\n";
            // Shows what is left of v in the code. With v = 0xFFFFFFFE, an 8-bit operand keeps $FE
            // (254) and a 16-bit one $FFFE (65534). A relative one is a distance of -2 added to
            // the instruction's own address: from $1000 the unsigned sum wraps and the mask gives
            // $0FFE.
            if (i.operande == operande_codee::aucune)
                t += std::string(i.mnemonique) + " n'a pas d'operande : la valeur n'est pas codee";
            else if (i.operande == operande_codee::octet)
                t += std::string(i.mnemonique) + " garde 8 bits : " + hex(v & 0xFF, 2) + " (" + std::to_string(v & 0xFF) + ")";
            else if (i.relative)
                t += std::string(i.mnemonique) + " garde la distance " + hex(v & 0xFFFF, 4) + " ("
                     + std::to_string(std::int16_t(v & 0xFFFF)) + " octets) : branchement vers "
                     + hex((pc + v) & 0xFFFF, 4);
            else
                t += std::string(i.mnemonique) + " garde 16 bits : " + hex(v & 0xFFFF, 4) + " (" + std::to_string(v & 0xFFFF) + ")";
            return {{"contents", markdown(t)}, {"range", plage_json(d, e.place.operande, e.place.operande + e.longueur)}};
        }
        return nullptr;
    }
    if (e.genre == LIGNE_DIRECTIVE) {
        const std::uint32_t v = std::uint32_t(valeur_operande(texte_operande(e, texte)));
        const long debut = e.place.jeton;
        // With no operand the range ends after the three letters of ORG.
        const long fin = e.place.operande >= 0 ? e.place.operande + e.longueur : debut + 3;
        if (o < debut || o > fin)
            return nullptr;
        std::string t = "**ORG** fixe l'adresse a " + hex(v & 0xFFFF, 4) + " (" + std::to_string(v & 0xFFFF) + ")";
        return {{"contents", markdown(t)}, {"range", plage_json(d, debut, fin)}};
    }
    return nullptr;
}

json definition(const std::string& uri, document& d, position_lsp p)
{
    const std::optional<occurrence> x = etiquette_a(d, d.decalage(p));
    if (!x)
        return nullptr;
    // An operand may name a label that is defined nowhere; the answer is then null, as when there
    // is no label under the cursor.
    const etiquette_definie* e = d.analyse().resolue.cherche(x->nom);
    if (e == nullptr)
        return nullptr;
    const enonce& def = d.analyse().enonces[std::size_t(e->entree)];
    return lieu_json(uri, d, def.place.jeton, def.place.jeton + def.longueur);
}

// Null means no label at the place. A label with no use gives an empty array instead when
// declaration is false.
json references(const std::string& uri, document& d, position_lsp p, bool declaration)
{
    const std::optional<occurrence> x = etiquette_a(d, d.decalage(p));
    if (!x)
        return nullptr;
    json liste = json::array();
    for (const occurrence& o : occurrences(d, x->nom))
        if (declaration || !o.definition)
            liste.push_back(lieu_json(uri, d, o.debut, o.fin));
    return liste;
}

json surlignage(document& d, position_lsp p)
{
    const std::optional<occurrence> x = etiquette_a(d, d.decalage(p));
    if (!x)
        return nullptr;
    json liste = json::array();
    for (const occurrence& o : occurrences(d, x->nom))
        liste.push_back({{"range", plage_json(d, o.debut, o.fin)},
                         {"kind", o.definition ? surlignage_ecriture : surlignage_lecture}});
    return liste;
}

json prepare_renommage(document& d, position_lsp p)
{
    const std::optional<occurrence> x = etiquette_a(d, d.decalage(p));
    if (!x)
        return nullptr;
    // The placeholder keeps its colon; renommage takes the new name with or without one.
    return {{"range", plage_json(d, x->debut, x->fin)}, {"placeholder", std::string(x->nom)}};
}

// Checks the name without its colon, then puts the colon back, so "boucle" and "boucle:" give the
// same edit. On success refus is left untouched, so the caller must pass it in empty:
// serveur::renommage takes any text in it as a failure.
json renommage(const std::string& uri, document& d, position_lsp p, const std::string& demande, std::string& refus)
{
    const std::optional<occurrence> x = etiquette_a(d, d.decalage(p));
    if (!x) {
        refus = "pas d'etiquette a renommer ici";
        return nullptr;
    }
    std::string nom = demande;
    if (!nom.empty() && nom.back() == ':')
        nom.pop_back();
    // The limit applies before the colon is added back, so the written label has at most 16383
    // bytes.
    const bool valide = !nom.empty() && nom.size() <= 16382
                        && std::all_of(nom.begin(), nom.end(),
                                       [](char c) { return caractere_d_etiquette(static_cast<unsigned char>(c)); });
    if (!valide) {
        refus = "\"" + demande + "\" n'est pas un nom d'etiquette : des lettres sans accent, des chiffres et _, "
                "puis \":\"";
        return nullptr;
    }
    nom += ':';
    // Taking a name already in the table would merge two labels and change where operands point.
    // Renaming a label to its own name is let through.
    if (nom != x->nom && d.analyse().resolue.cherche(nom) != nullptr) {
        refus = "l'etiquette \"" + nom + "\" est deja definie";
        return nullptr;
    }
    json modifications = json::array();
    for (const occurrence& o : occurrences(d, x->nom))
        modifications.push_back({{"range", plage_json(d, o.debut, o.fin)}, {"newText", nom}});
    return {{"changes", {{uri, modifications}}}};
}

json symboles(document& d)
{
    const source_analysee& a = d.analyse();
    json liste = json::array();
    for (const etiquette_definie& e : a.resolue.etiquettes) {
        const enonce& def = a.enonces[std::size_t(e.entree)];
        const long debut = def.place.jeton, fin = def.place.jeton + def.longueur;
        // The protocol wants selectionRange inside range; a label has no body here, so both are
        // the label itself.
        liste.push_back({{"name", std::string(e.nom)},
                         {"detail", hex(e.adresse & 0xFFFF, 4) + " (" + std::to_string(e.adresse & 0xFFFF) + ")"},
                         {"kind", symbole_constante},
                         {"range", plage_json(d, debut, fin)},
                         {"selectionRange", plage_json(d, debut, fin)}});
    }
    return liste;
}

json symboles_espace(const std::string& uri, document& d, const std::string& requete)
{
    const source_analysee& a = d.analyse();
    const std::string cherche = en_minuscules(requete);
    // Only the last part of the URI is shown as the container: "dossier/essai.txt" gives
    // "essai.txt", and a URI without a slash is kept whole.
    const std::size_t barre = uri.find_last_of('/');
    const std::string fichier = barre == std::string::npos ? uri : uri.substr(barre + 1);
    json liste = json::array();
    for (const etiquette_definie& e : a.resolue.etiquettes) {
        // The query matches anywhere in the name and ignores case, since both sides are lowered;
        // an empty query keeps every label.
        if (!cherche.empty() && en_minuscules(std::string(e.nom)).find(cherche) == std::string::npos)
            continue;
        const enonce& def = a.enonces[std::size_t(e.entree)];
        liste.push_back({{"name", std::string(e.nom)},
                         {"kind", symbole_constante},
                         {"containerName", fichier},
                         {"location", lieu_json(uri, d, def.place.jeton, def.place.jeton + def.longueur)}});
    }
    return liste;
}

json completion(document& d, position_lsp p)
{
    const long o = d.decalage(p);
    const std::string_view texte = d.source();
    // The statement up to the cursor, read backwards: the word under way,
    // the blanks before it, the word before them, and what precedes it.
    const auto recule = [&](long p, long limite, auto garde) {
        // Tests the byte before p, so p stops just after the first byte garde refuses, or at
        // limite. An empty run returns its starting point.
        while (p > limite && garde(static_cast<unsigned char>(texte[std::size_t(p - 1)])))
            --p;
        return p;
    };
    const auto etiquette = [](unsigned char c) { return caractere_d_etiquette(c); };
    const auto blanc = [](unsigned char c) { return c == ' '; };
    // A newline or a tab bounds the statement. For "XXX bo" with the cursor at 6, debut is 0, mot
    // 4, avant 3, premier 0 and tete 0: "bo" is the word under way and "XXX" the keyword. For "XX"
    // with the cursor at 2 all five are 0, the head of a statement.
    const long debut = recule(o, 0, [](unsigned char c) { return c != '\n' && c != '\t'; });
    const long mot = recule(o, debut, etiquette);
    const long avant = recule(mot, debut, blanc);
    const long premier = recule(avant, debut, etiquette);
    const long tete = recule(premier, debut, blanc);
    // The edit covers the letters already typed, so accepting an item replaces them and does not
    // add to them.
    const json remplace = plage_json(d, mot, o);
    json items = json::array();
    const source_analysee& a = d.analyse();

    // avant < mot means at least one blank stands before the word. Nothing is offered unless a
    // word precedes that blank and that word opens the statement.
    if (avant < mot) {
        // After a keyword and a blank: the labels, when it takes an operand.
        if (premier == avant || tete != debut)
            return items;
        // The keyword must be written wholly as in the table or wholly in lower case; a mix of the
        // two gets no labels.
        const std::string cle(texte.substr(std::size_t(premier), std::size_t(avant - premier)));
        for (const pile_instruction& i : jeu_instructions) {
            const std::string m = i.mnemonique;
            if ((cle == m || cle == en_minuscules(m)) && i.operande != operande_codee::aucune)
                for (const etiquette_definie& e : a.resolue.etiquettes)
                    items.push_back({{"label", std::string(e.nom)},
                                     {"kind", completion_reference},
                                     {"detail", hex(e.adresse & 0xFFFF, 4)},
                                     {"textEdit", {{"range", remplace}, {"newText", std::string(e.nom)}}}});
        }
        return items;
    }
    // Here no blank precedes the word, so tete differs from debut only when some other character,
    // such as a colon, stands before it.
    if (tete != debut)
        return items;
    // At the head of a statement: the keywords, in the document's case.
    const bool petites = mots_cles_en_minuscules(texte, a);
    const auto ajoute = [&](const std::string& m, const std::string& detail) {
        // The label shown and the text inserted are the same string, so the list reads as the
        // document will.
        const std::string ecrit = petites ? en_minuscules(m) : m;
        items.push_back({{"label", ecrit},
                         {"kind", completion_mot_cle},
                         {"detail", detail},
                         {"textEdit", {{"range", remplace}, {"newText", ecrit}}}});
    };
    for (const pile_instruction& i : jeu_instructions)
        ajoute(i.mnemonique, detail_instruction(i));
    ajoute("ORG", "fixe l'adresse de ce qui suit");
    ajoute("END", "fin du programme");
    return items;
}

json actions(const std::string& uri, document& d, const json& params)
{
    const source_analysee& a = d.analyse();
    const plage_lsp plage = plage_de(params.at("range"));
    const long debut = d.decalage(plage.debut), fin = d.decalage(plage.fin);
    json liste = json::array();
    correcteur correcteur(d.source(), a);
    for (const message& m : a.messages) {
        // Touching is enough: a message over 10 to 14 is kept for a bare cursor at 14, where debut
        // and fin are equal.
        if (m.fin < debut || m.debut > fin)
            continue;
        for (const correction& c : correcteur.corrections(m)) {
            // Each fix carries the diagnostic it answers, so the client can tie the two together.
            // The extra braces around the single edit make it an array of one, the form the
            // protocol wants for the edits of a URI.
            json action = {{"title", c.titre},
                           {"kind", "quickfix"},
                           {"diagnostics", {diagnostic_json(uri, d, m)}},
                           {"isPreferred", c.preferee},
                           {"edit", {{"changes", {{uri, {{{"range", plage_json(d, c.debut, c.fin)}, {"newText", c.remplacement}}}}}}}}};
            liste.push_back(std::move(action));
        }
    }
    return liste;
}

json indications(document& d, plage_lsp plage, const reglages& r)
{
    json liste = json::array();
    if (!r.adresses && !r.octets)
        return liste;
    const source_analysee& a = d.analyse();
    const long debut = d.decalage(plage.debut), fin = d.decalage(plage.fin);
    // enonce_a gives -1 when the range starts before the first statement, hence the floor at 0.
    // Otherwise the loop begins with the statement already under way at debut.
    long e = std::max(0L, enonce_a(a, debut));
    for (; e < long(a.enonces.size()) && a.enonces[std::size_t(e)].place.debut <= fin; ++e) {
        const enonce& s = a.enonces[std::size_t(e)];
        if (s.genre != LIGNE_INSTRUCTION)
            continue;
        std::string t;
        if (r.adresses)
            t = hex(a.resolue.adresses[std::size_t(e)] & 0xFFFF, 4);
        // With both settings on, two blanks part the address from the bytes, as in "$002A  0C 00".
        if (r.octets)
            t += (t.empty() ? "" : "  ") + octets_de(a.codes[std::size_t(e)]);
        liste.push_back({{"position", position_json(d.position(fin_enonce(d.source(), s.place.debut)))},
                         {"label", t},
                         {"paddingLeft", true}});
    }
    return liste;
}

json jetons_semantiques(document& d, std::optional<plage_lsp> plage)
{
    const source_analysee& a = d.analyse();
    // Filled in statement order, so the starts are sorted as the binary_search below needs. A
    // label token that starts at one of them is a definition; another is a use.
    std::vector<long> definitions;
    for (const enonce& e : a.enonces)
        if (e.genre == LIGNE_ETIQUETTE)
            definitions.push_back(e.place.jeton);
    const long debut = plage ? d.decalage(plage->debut) : 0;
    const long fin = plage ? d.decalage(plage->fin) : long(d.source().size());
    json donnees = json::array();
    position_lsp precedent;
    for (const jeton_lu& j : d.jetons()) {
        // Tokens that only touch the range are left out, unlike in actions; one that is partly
        // inside is kept whole.
        if (j.fin <= debut || j.debut >= fin)
            continue;
        int type = -1, modificateurs = 0;
        switch (j.sorte) {
        case sorte_jeton::mot_cle: type = type_mot_cle; break;
        case sorte_jeton::nombre: type = type_nombre; break;
        case sorte_jeton::commentaire: type = type_commentaire; break;
        case sorte_jeton::etiquette:
            type = type_etiquette;
            if (std::binary_search(definitions.begin(), definitions.end(), j.debut))
                modificateurs = modificateur_declaration;
            break;
        case sorte_jeton::inconnu: break;
        }
        if (type < 0)
            continue;
        const position_lsp p = d.position(j.debut);
        const position_lsp q = d.position_fin(j.fin);
        if (q.ligne != p.ligne)
            continue;  // a token never spans lines; a CR LF between would
        // Each token is five numbers, placed relative to the one before. Tokens at (2,4), (2,10)
        // and (4,3) start with 2,4 then 0,6 then 2,3: the character is a difference only on the
        // same line.
        donnees.push_back(p.ligne - precedent.ligne);
        donnees.push_back(p.ligne == precedent.ligne ? p.caractere - precedent.caractere : p.caractere);
        donnees.push_back(q.caractere - p.caractere);
        donnees.push_back(type);
        donnees.push_back(modificateurs);
        // Moved only once a token has been sent: the client counts from the last one it received,
        // so a skipped token must not shift the base.
        precedent = p;
    }
    return {{"data", donnees}};
}

json mise_en_page(document& d, std::optional<plage_lsp> plage, std::string& refus)
{
    const source_analysee& a = d.analyse();
    if (a.erreurs > 0) {
        refus = "le document a " + std::to_string(a.erreurs) + (a.erreurs > 1 ? " erreurs" : " erreur")
                + " : il n'est pas mis en page";
        return nullptr;
    }
    const std::string_view source = d.source();
    const long n = long(source.size());
    // For each line of the laid-out text, the offset in the source it comes from. The whole
    // document is laid out even for a range, and this is how the lines belonging to the range are
    // picked out afterwards.
    std::vector<long> origines;
    const std::string f = formate(source, a, {}, &origines);
    long debut = 0, fin = n;
    std::string nouveau = f;
    if (plage) {
        // Whole lines: a statement never spans two.
        debut = d.decalage({plage->debut.ligne, 0});
        position_lsp derniere = plage->fin;
        if (derniere.caractere == 0 && derniere.ligne > plage->debut.ligne)
            --derniere.ligne;
        fin = d.decalage({derniere.ligne + 1, 0});
        if (a.fin_atteinte && fin > a.apres_fin - 3)
            fin = n;  // END and what follows it go together
        nouveau.clear();
        std::size_t ligne = 0, p = 0;
        while (p < f.size()) {
            std::size_t q = f.find('\n', p);
            q = q == std::string::npos ? f.size() : q + 1;
            // Lines beyond the end of origines count as coming from its last entry; with no entry
            // at all the origin is 0.
            const long origine = origines.empty() ? 0 : origines[std::min(ligne, origines.size() - 1)];
            if (origine >= debut && origine < fin)
                nouveau.append(f, p, q - p);
            p = q;
            ++ligne;
        }
    }
    // Text already laid out gives an empty list of edits, not null, so the client has nothing to
    // apply.
    if (source.substr(std::size_t(debut), std::size_t(fin - debut)) == nouveau)
        return json::array();
    return json::array({{{"range", plage_json(d, debut, fin)}, {"newText", nouveau}}});
}
