// libFuzzer target of the recipient tokenizer: any text, read in either ANSI code page, is cut
// into the tokens and addresses that the plain reading of the same rules gives.
#include "FuzzCheck.h"
#include "AddressTokens.h"

TAVIK_FUZZ_TARGET(AddressTokensFault, "address tokenizer")
