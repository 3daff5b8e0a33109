// libFuzzer target of the engine's walk over the armoured blocks of a displayed text, with the
// real SDK layer and the tests' keys.
#include "FuzzCheck.h"
#include "InlineBlocksCheck.h"

TAVIK_FUZZ_TARGET(InlineBlocksFault, "inline blocks")
