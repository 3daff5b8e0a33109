// libFuzzer target of the mail's Content-Type scan and parameter scan over any header value.
#include "FuzzCheck.h"
#include "ContentTypeScan.h"

TAVIK_FUZZ_TARGET(ContentTypeScanFault, "Content-Type scan")
