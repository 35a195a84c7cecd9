// The heap of the companion programs. They hold a whole source and its
// whole program in memory, where quarn streams both; on the machines we
// measured, each first touch of a 4 KiB page costs about ten microseconds,
// as much as checking a hundred statements, and a large source touches
// thousands of them. On huge pages the same memory takes a handful.
#ifndef MODELE_MEMOIRE_H
#define MODELE_MEMOIRE_H

#include <cstddef>

// Prepares the heap so that its blocks, large ones included, come from
// memory that the kernel may back with huge pages: reserve bytes of
// address space, touched only as they are used. Call it once, first thing
// in main. Without glibc or without huge pages it changes nothing.
void tas_en_grandes_pages(std::size_t reserve = std::size_t(64) << 20);

// Ends the process with status statut, standard output and error flushed,
// without freeing what main holds: the system takes the memory back at
// once, where freeing the records of a large source one by one costs a
// few percent of the run. (What main holds stays reachable from its stack
// to the end: leak checkers do not count it.)
[[noreturn]] void termine(int statut);

#endif
