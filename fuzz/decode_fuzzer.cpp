// libFuzzer target of the SDK layer's decode through the engine's decode calls: random and mutated
// armour and binary packets.
#include "FuzzCheck.h"
#include "SdkDecodeCheck.h"

TAVIK_FUZZ_TARGET(SdkDecodeFault, "SDK decode")
