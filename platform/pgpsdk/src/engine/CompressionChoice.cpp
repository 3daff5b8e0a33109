// The compression test: deflate at its fastest level on sixteen 4 KiB samples.
#include "engine/CompressionChoice.h"

#include <zlib.h>

#include <vector>

namespace pgpsdk::engine {
namespace {

constexpr std::size_t kSampleSize = 4096;
constexpr std::size_t kSamples = 16;
// Text deflates to about half in a sample this small; the base64 of compressed data to about
// four fifths, all of it the entropy coding of 64 digits in 8-bit characters.
constexpr double kWorthIt = 0.7;

// The size deflate makes of bytes; bytes.size() + 64 where deflate fails, so that such data
// counts as incompressible.
std::size_t deflatedSize(std::span<const std::uint8_t> bytes, std::vector<Bytef>& buffer) {
    z_stream stream{};
    if (::deflateInit(&stream, 1) != Z_OK) return bytes.size() + 64;
    buffer.resize(::deflateBound(&stream, bytes.size()));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    const bool done = ::deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const std::size_t size = done ? stream.total_out : bytes.size() + 64;
    ::deflateEnd(&stream);
    return size;
}

}  // namespace

Compression compressionFor(std::span<const std::uint8_t> input) {
    // Level 1 keeps most of level 6's saving on text (40 % of the size against 35 %) at well
    // under half its time.
    const Compression zlib{"ZLIB", 1};
    // Below one sample nothing is worth saving either way, and deflate's own overhead would
    // make the test meaningless.
    if (input.size() <= kSampleSize) return zlib;
    std::vector<Bytef> buffer;
    std::size_t sampled = 0, deflated = 0;
    if (input.size() <= kSampleSize * kSamples) {
        sampled = input.size();
        deflated = deflatedSize(input, buffer);
    } else {
        const std::size_t step = (input.size() - kSampleSize) / (kSamples - 1);
        for (std::size_t i = 0; i < kSamples; ++i) {
            const auto sample = input.subspan(i * step, kSampleSize);
            sampled += sample.size();
            deflated += deflatedSize(sample, buffer);
        }
    }
    return static_cast<double>(deflated) <= kWorthIt * static_cast<double>(sampled) ? zlib
                                                                                     : Compression{"Uncompressed", 0};
}

}  // namespace pgpsdk::engine
