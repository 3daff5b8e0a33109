// libFuzzer target of "Decrypt And Verify (PGP/MIME Only)" through the host with the real plug-in,
// on mutated mails.
#include "DecryptMimeCheck.h"
#include "FuzzCheck.h"

TAVIK_FUZZ_TARGET(DecryptMimeFault, "PGP/MIME reading")
