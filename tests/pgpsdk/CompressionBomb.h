// A small OpenPGP message that decodes to much more: a literal packet of zero bytes in a ZLIB
// compressed packet, compressed as it is made, so that making it needs little memory.
#pragma once

#include <cstddef>
#include <string>

namespace pgpsdk::test {

// Binary OpenPGP: compressed data (algorithm 2, ZLIB) holding literal data of decodedSize zeros.
std::string compressionBomb(std::size_t decodedSize);

}  // namespace pgpsdk::test
