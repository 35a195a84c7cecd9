// What the fuzz targets share: the check of a property, and the inputs
// that stand for long tokens.
//
// Each target takes one input from memory and checks one property of
// tests/proprietes.h on it. A property that does not hold aborts the run
// with what went wrong, and the fuzzer keeps the input; a source error is
// only a fact recorded by the tools' reporter and ends nothing.
#ifndef FUZZ_CIBLE_H
#define FUZZ_CIBLE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Aborts when the property did not hold (ecart is what went wrong).
inline void exige(const std::string& ecart)
{
    if (ecart.empty())
        return;
    std::fprintf(stderr, "property broken: %s\n", ecart.c_str());
    std::abort();
}

// The input as a source, where the first bytes 0x01 0xFF 0x01 0xFF
// followed by a character c and a byte n stand for c repeated
// 16370 + n % 32 times: a run past the scanner's 16383-character limit, or
// just short of it, from an input of six bytes (the fuzzer's inputs stay
// short). A pattern that mutations seldom make, and only the first: a run
// is slow to scan one character at a time (the seeds hold a few).
inline std::string deplie(const std::uint8_t* donnees, std::size_t taille)
{
    std::string texte;
    texte.reserve(taille);
    bool fait = false;
    for (std::size_t i = 0; i < taille; ++i) {
        if (!fait && i + 5 < taille && donnees[i] == 0x01 && donnees[i + 1] == 0xFF && donnees[i + 2] == 0x01
            && donnees[i + 3] == 0xFF) {
            fait = true;
            texte.append(16370 + donnees[i + 5] % 32, char(donnees[i + 4]));
            i += 5;
        } else {
            texte += char(donnees[i]);
        }
    }
    return texte;
}

#endif
