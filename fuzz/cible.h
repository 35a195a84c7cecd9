// What the fuzz targets share: the check of a property.
//
// Each target takes one input from memory and checks one property of
// tests/proprietes.h on it. A property that does not hold aborts the run
// with what went wrong, and the fuzzer keeps the input; a source error is
// only a fact recorded by the tools' reporter and ends nothing.
#ifndef FUZZ_CIBLE_H
#define FUZZ_CIBLE_H

#include <cstddef>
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

#endif
