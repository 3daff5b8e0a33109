// The property the decode fuzz target checks on every input, shared with the regression tests
// that replay what it found: the SDK layer's decode, through the calls the plug-in makes (decode
// to text, decode without output, a detached signature over known data), reads any armour or
// binary packets without fault, and says the same of the same input the next time.
#pragma once

#include <string>
#include <string_view>

// What a detached signature of the target's inputs is made over.
inline constexpr std::string_view kDetachedSignedData = "Content-Type: text/plain; charset=us-ascii\r\n\r\nSigned.\r\n";

// The first byte picks the call (by its value modulo 3: decode to text, decode without output,
// detached signature over kDetachedSignedData); the rest is what the SDK gets. "" when the
// property holds; otherwise what broke.
std::string SdkDecodeFault(std::string_view input);
