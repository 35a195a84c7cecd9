// Writing the few JSON values the page reads: "name":value fields, a comma
// after each but the last of an object.
#ifndef WEB_JSON_H
#define WEB_JSON_H

#include <charconv>
#include <string>
#include <string_view>

// s as a JSON string. Bytes from 0x80 on go as they are: the page decodes
// the whole answer as UTF-8.
inline void json_texte(std::string& j, std::string_view s)
{
    static const char* const chiffres = "0123456789abcdef";
    j += '"';
    std::size_t simple = 0;  // the start of the run of characters that go as they are
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto o = static_cast<unsigned char>(s[i]);
        if (o >= 0x20 && o != '"' && o != '\\')
            continue;
        j.append(s.data() + simple, i - simple);
        simple = i + 1;
        if (o >= 0x20) {
            j += '\\';
            j += s[i];
        } else {
            j += "\\u00";
            j += chiffres[o >> 4];
            j += chiffres[o & 0xF];
        }
    }
    j.append(s.data() + simple, s.size() - simple);
    j += '"';
}

inline void json_champ(std::string& j, const char* nom, std::string_view valeur, bool dernier = false)
{
    j += '"';
    j += nom;
    j += "\":";
    json_texte(j, valeur);
    if (!dernier)
        j += ',';
}

inline void json_nombre(std::string& j, long valeur)
{
    char chiffres[24];
    const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, valeur).ptr;
    j.append(chiffres, fin);
}

inline void json_champ(std::string& j, const char* nom, long valeur, bool dernier = false)
{
    j += '"';
    j += nom;
    j += "\":";
    json_nombre(j, valeur);
    if (!dernier)
        j += ',';
}

#endif
