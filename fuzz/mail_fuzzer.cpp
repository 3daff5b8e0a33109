// libFuzzer target of the mail model: every input reads into a mail, and the mails the reader
// takes in full are written back byte for byte. Nothing is caught: the model throws nothing but
// allocation failures, and any exception is a finding.
#include "FuzzCheck.h"
#include "MailRoundTrip.h"

TAVIK_FUZZ_TARGET(MailRoundTripFault, "mail round trip")
