// Building the compression bomb.
#include "CompressionBomb.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace pgpsdk::test {
namespace {

// A packet header in the new format with a five-byte length.
std::string header(unsigned tag, std::size_t length) {
    // The two top bits mark the new header format and the rest is the tag: tag 11 gives 0xCB, tag
    // 8 gives 0xC8.
    std::string bytes(1, static_cast<char>(0xC0 | tag));
    bytes += static_cast<char>(0xFF);
    // Four bytes, highest first: a length of 262 becomes 00 00 01 06. Lengths therefore have to
    // fit in 32 bits.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((length >> shift) & 0xFF);
    return bytes;
}

void deflateInto(z_stream& stream, const std::string& input, int flush, std::string& output) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    std::vector<char> chunk(1 << 16);
    // A completely filled chunk may mean that more output is waiting, so the loop ends at the
    // first chunk with room left.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        if (deflate(&stream, flush) == Z_STREAM_ERROR) throw std::runtime_error("deflate");
        output.append(chunk.data(), chunk.size() - stream.avail_out);
    } while (stream.avail_out == 0);
}

}  // namespace

std::string compressionBomb(std::size_t decodedSize) {
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("deflateInit");
    std::string compressed;
    // Literal data: binary, no file name, no date.
    deflateInto(stream, header(11, decodedSize + 6) + std::string("b\0\0\0\0\0", 6), Z_NO_FLUSH, compressed);
    const std::string zeros(std::size_t{1} << 20, '\0');
    // Feeds at most 1 MiB of zeros at a time, so memory use does not grow with decodedSize.
    for (std::size_t left = decodedSize; left > 0;) {
        const std::size_t now = std::min(left, zeros.size());
        deflateInto(stream, zeros.substr(0, now), Z_NO_FLUSH, compressed);
        left -= now;
    }
    deflateInto(stream, {}, Z_FINISH, compressed);
    deflateEnd(&stream);
    // The outer header comes last because the compressed size is not known earlier. The extra 1
    // counts the algorithm byte.
    return header(8, compressed.size() + 1) + '\x02' + compressed;
}

}  // namespace pgpsdk::test
