// The property the address fuzz target checks on every input, shared with the regression tests
// that replay what it found: the recipient tokenizer cuts a text into the tokens, and each token
// into the address, that a plain index-by-index reading of the same rules gives: a lead byte of
// a double-byte character takes the next byte with it, an address is at most 255 bytes, and
// nothing is read or written outside the text.
#pragma once

#include <string>
#include <string_view>

// The first byte picks the ANSI code page (odd: 932, even: 1252); the rest is the text, which
// ends at its first NUL as the host's texts do. "" when both readings agree; otherwise what
// differed first.
std::string AddressTokensFault(std::string_view input);
