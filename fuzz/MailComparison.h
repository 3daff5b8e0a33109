// The property the comparing fuzz target checks on every input, shared with the regression tests
// that replay what it found: the mail model in mail/ behaves as the frozen reference model under
// fuzz/reference/ does, through the public operations, for any text and any edits made to it.
#pragma once

#include <string>
#include <string_view>

// The input is a mail's text, then a script of edits, then one byte with the script's length. ""
// when both models write the same text after reading the mail and after each edit, and give the
// same answers on the way; otherwise what differed first.
std::string MailComparisonFault(std::string_view input);
