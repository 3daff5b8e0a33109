// The property the fuzz target checks on every input, shared with the regression tests that replay
// what the fuzzer found: any text reads into a mail, and a CR LF text that the reader takes in
// full (no break at its start, header blocks and multipart bodies closed) is written back exactly.
#pragma once

#include <string>
#include <string_view>

// The CR LF form of a text that the property also checks, for the tests that read the corpus.
#include "mail/LineEnds.h"

class BkMail;

// Whether every mail of the tree that has parts was closed by its closing line in the text read
// (the text form adds the closing lines that are missing).
bool AllMultipartsClosed(BkMail& mail);

// "" when text keeps the property; otherwise what went wrong.
std::string MailRoundTripFault(std::string_view text);
