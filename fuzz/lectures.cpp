// The scanner's fast path (blocks, comments shortened) against its
// one-character reads: the same tokens, texts, lines, problems and outcome.
// The input as it is: a run past the 16383-character limit costs the
// one-character reads a second (they scan the token again from its start
// at each character), and the fuzzer learns any marker for one at once;
// the limit is checked on both paths by the scanner's boundary tests.
#include <cstdint>

#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    exige(lectures_identiques(std::string(reinterpret_cast<const char*>(donnees), taille)));
    return 0;
}
