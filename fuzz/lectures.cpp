// The scanner's fast path (blocks, comments shortened) against its
// one-character reads: the same tokens, texts, lines, problems and outcome;
// and quarn's run, whose reader hands runs of empty lines over as one line
// feed, against one-character reads: the same trace, records and message.
// The input as it is: a run past the 16383-character limit costs the
// one-character reads a second (they scan the token again from its start
// at each character), and the fuzzer learns any marker for one at once;
// the limit is checked on both paths by the scanner's boundary tests.
#include <cstdint>

#include "fuzz/cible.h"
#include "tests/proprietes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string texte(reinterpret_cast<const char*>(donnees), taille);
    exige(lectures_identiques(texte));
    exige(traces_identiques(texte));
    return 0;
}
