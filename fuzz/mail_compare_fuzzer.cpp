// libFuzzer target that compares the mail model with the frozen reference model: a mail's text and
// a script of edits, made on both; any difference is a finding.
#include "FuzzCheck.h"
#include "MailComparison.h"

TAVIK_FUZZ_TARGET(MailComparisonFault, "mail model and reference differ")
