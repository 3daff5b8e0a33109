// Edits of ASCII armour that the OpenPGP library does not offer: a "Version:" header line, and
// the end line that a block cut before "-----END PGP " lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "SecureBytes.h"

namespace pgpsdk {

// "Version: " and the first line of text that is neither empty nor the signature separator
// "-- ", cleaned of control characters; nullopt when there is no such line.
std::optional<std::string> versionHeaderLine(std::string_view text);

// armoured with headerLine added as the first armour header of its (last) armour block, the
// one that carries the data; the checksum covers only the data, so it stays right.
// The line goes into armoured where it lies, which is not copied.
SecureBytes withArmorHeader(SecureBytes armoured, std::string_view headerLine);

// Armour whose last block has no "-----END PGP ..." line gets the one that fits its BEGIN line;
// nullopt when the input needs nothing (complete armour, or binary data).
std::optional<SecureBytes> withArmorEnd(std::string_view input);

}  // namespace pgpsdk
