// Properties that tie the companion programs to quarn, checked by the unit
// tests over the examples, the fixtures and generated sources, and by the
// fuzz targets over whatever the fuzzer makes. Each returns "" when the
// property holds, and otherwise what went wrong.
#ifndef TESTS_PROPRIETES_H
#define TESTS_PROPRIETES_H

#include <random>
#include <string>
#include <string_view>

#include "modele/analyse.h"

// The scanner gives the same tokens, texts, line numbers, problems and
// outcome (the 16383-character limit included) whether it reads texte
// through the fast path (blocks, comments shortened) or one character at
// a time as pileFlexLexer does.
std::string lectures_identiques(std::string_view texte);
// quarn's own run gives the same trace, records and first problem whether
// its reader hands runs of empty lines over as one line feed, as it does
// for a regular file, or the scanner reads one character at a time.
std::string traces_identiques(std::string_view texte);

// Whether the scanner gives up on texte (a token past the limit).
bool texte_interrompu(std::string_view texte);

// quarn stops on texte exactly when the verifier finds an error, and
// quarn's problem is among the verifier's errors, of the same kind and in
// the same statement.
std::string accord_avec_quarn(std::string_view texte);

// The same, with the verification of texte already made.
std::string accord_avec_quarn(std::string_view texte, const source_analysee& v);

// Analysed without its warnings and bytes (options_analyse), texte has
// the same statements, labels, errors and notes on errors as analysed in
// full (v), with the limit of errors lim.
std::string analyse_allegee_fidele(std::string_view texte, const source_analysee& v, long lim = 0);

// Analysed again with the limit of errors lim, its messages handed to a
// receiver as they come (as the programs write them), texte gets the same
// messages, in the same order, and the same counts as in v, analysed with
// that limit into the value.
std::string messages_recus_fideles(std::string_view texte, const source_analysee& v, long lim = 0);

// The verifier's messages as quarn-verifie writes them: each one's first
// line at its line and column (counted here on the text), then, when its
// line is not empty, that line and a caret under its column. With
// couleur, only that writing them goes well.
std::string messages_ecrits(std::string_view texte, const source_analysee& v, bool couleur);

// For a source quarn assembles: the bytes of the listing's rows, in order,
// are the code of quarn's machine file.
std::string liste_egale_machine(std::string_view texte);

// For a machine file quarn wrote: its disassembly assembles back into it
// byte for byte, checks without error, and disassembles again into the
// same text.
std::string aller_retour(const std::string& machine);

// For a source quarn assembles: both of the above on it and its machine
// file; "" for a source in error (the agreement's part).
std::string listage_et_relecture(std::string_view texte);

// For any bytes: the disassembler either refuses them with one of its
// messages, or gives a source that assembles back into them.
std::string desassemblage_sur(const std::string& octets);

// For a source without errors, its layout (modele/formatage.h): laid out
// again it does not change; quarn assembles it into the same machine file
// (or stops on it as on texte); the verifier gives the same kinds of
// messages, in the same order; the comments are the same, in the same
// order; no tab stands before END, and what follows END is kept. "" for a
// source with errors, which is not laid out.
std::string mise_en_page_fidele(std::string_view texte);

// Everything the library answers about texte, as one text: the analysis
// (its messages as quarn-verifie writes them, its tokens, its labels and
// addresses, the listing when there is no error), quarn's assembly (its
// trace, and its message or its machine file) and the disassembly of that
// machine file. Two runs that give the same text gave the same answers.
std::string empreinte(std::string_view texte);

// The fuzzer's input as a source, where the first bytes 0x01 0xFF 0x01
// 0xFF followed by a character c and a byte n stand for c repeated
// 16370 + n % 32 times: a run past the scanner's 16383-character limit, or
// just short of it, from an input of six bytes (the fuzzer's inputs stay
// short). A pattern that mutations seldom make, and only the first: a run
// is slow to scan one character at a time.
std::string deplie(std::string_view entree);

// Random sources near the language: statements of every kind, in every
// spelling, with the usual mistakes mixed in.
std::string source_engendree(std::mt19937& alea);
// texte with one to four random edits: bytes removed, replaced or
// inserted, tokens inserted, lines doubled.
std::string source_mutee(std::string texte, std::mt19937& alea);

#endif
