// Which hash a signature by a key uses: SHA-256, unless the key's size or its holder's
// preferences ask for a stronger one. PGPGetHashAlgUsed and PGPEncode both take it from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pgpsdk::engine {

// curve as librnp names it ("NIST P-384"), empty for other keys; qbits for DSA, else 0;
// preferred: the key's preferred hash numbers, most wanted first.
int hashForKey(std::string_view curve, std::size_t qbits, const std::vector<int>& preferred);

// librnp's name of an OpenPGP hash number ("SHA256").
std::string hashName(int hash);

}  // namespace pgpsdk::engine
