// Properties that tie the companion programs to quarn, checked by the unit
// tests over the examples, the fixtures and generated sources, and by the
// fuzz targets over whatever the fuzzer makes. Each returns "" when the
// property holds, and otherwise what went wrong.
#ifndef TESTS_PROPRIETES_H
#define TESTS_PROPRIETES_H

#include <random>
#include <string>
#include <string_view>

// The scanner gives the same tokens, texts, line numbers, problems and
// outcome (the 16383-character limit included) whether it reads texte
// through the fast path (blocks, comments shortened) or one character at
// a time as pileFlexLexer does.
std::string lectures_identiques(std::string_view texte);
// Whether the scanner gives up on texte (a token past the limit).
bool texte_interrompu(std::string_view texte);

// quarn stops on texte exactly when the verifier finds an error, and
// quarn's problem is among the verifier's errors, of the same kind and in
// the same statement.
std::string accord_avec_quarn(std::string_view texte);

// For a source quarn assembles: the bytes of the listing's rows, in order,
// are the code of quarn's machine file.
std::string liste_egale_machine(std::string_view texte);

// For a machine file quarn wrote: its disassembly assembles back into it
// byte for byte, checks without error, and disassembles again into the
// same text.
std::string aller_retour(const std::string& machine);

// For any bytes: the disassembler either refuses them with one of its
// messages, or gives a source that assembles back into them.
std::string desassemblage_sur(const std::string& octets);

// Random sources near the language: statements of every kind, in every
// spelling, with the usual mistakes mixed in.
std::string source_engendree(std::mt19937& alea);
// texte with one to four random edits: bytes removed, replaced or
// inserted, tokens inserted, lines doubled.
std::string source_mutee(std::string texte, std::mt19937& alea);

#endif
