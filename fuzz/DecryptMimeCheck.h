// The property the PGP/MIME fuzz target checks on every input, shared with the regression tests
// that replay what it found: "Decrypt And Verify (PGP/MIME Only)" run through the host with the
// real plug-in on any mail leaves the mail as it was, and a result it writes back is a mail.
#pragma once

#include <string>
#include <string_view>

// The input is the mail. "" when the job keeps the property; otherwise what broke.
std::string DecryptMimeFault(std::string_view input);
