// Whether an encode compresses its input. Compressing pays for text, which shrinks to well under
// half; it does not pay for data that is already compressed (the base64 of a zip or JPEG
// attachment), which deflate only makes slower to write and to read for next to no gain. The
// choice never changes who can read the result: every OpenPGP reader reads uncompressed data,
// and ZLIB is what the encode has always written (now at its fastest level).
#pragma once

#include <cstdint>
#include <span>

namespace pgpsdk::engine {

struct Compression {
    const char* algorithm;  // librnp's name: "ZLIB" or "Uncompressed"
    int level;              // 0 when uncompressed
};

// Judged on samples spread over the input, so that the test costs the same for any size; an
// input of 4 KiB or less is always compressed.
Compression compressionFor(std::span<const std::uint8_t> input);

}  // namespace pgpsdk::engine
