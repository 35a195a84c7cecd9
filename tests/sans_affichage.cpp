// The unit tests never show a message box: with no display quarn only
// writes its texts, which is what the tests read.
#include <cstdlib>

namespace {
const int sans_affichage = (unsetenv("DISPLAY"), 0);
}
