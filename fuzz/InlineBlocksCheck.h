// The property the inline fuzz target checks on every input, shared with the regression tests
// that replay what it found: the engine's walk over the armoured blocks of a displayed text, with
// the real SDK layer, changes the text only when it decrypted a block, then into the decrypted
// texts and the separator line, and never touches the mail itself.
#pragma once

#include <string>
#include <string_view>

// The input is the displayed text. "" when the walk keeps the property; otherwise what broke.
std::string InlineBlocksFault(std::string_view input);
