// Mails made up for the benchmarks.
#include "GeneratedMail.h"

#include <algorithm>
#include <cstdint>

namespace generated {

namespace {

// Builds whole mails as strings in memory, of a size the caller asks for. The nested mail first
// works out how many base64 lines each leaf needs, then writes its boundaries from the outside in
// and draws the leaf bodies from a single generator. That generator starts from the same state in
// each call, so equal arguments give equal bytes while the leaves of one mail differ. The other
// two mails are plain repetitions.
constexpr std::size_t kLineLength = 76;

// Deterministic base64 text, 76 characters to a line.
class Base64Lines {
public:
    void AppendLineTo(std::string& text) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < kLineLength; ++i) {
            // A step modulo 2^64, where unsigned overflow is intended. The top six bits pick the
            // character because the low bits of such a generator repeat after short periods.
            m_state = m_state * 6364136223846793005u + 1442695040888963407u;
            text += kAlphabet[(m_state >> 58) & 63];
        }
        text += "\r\n";
    }

private:
    std::uint64_t m_state = 1;
};

}  // namespace

std::string NestedMail(std::size_t bytes, int leaves) {
    Base64Lines base64;
    // One MiB in 200 leaves gives 1048576 / 200 = 5242 bytes, and 5242 / 78 = 67 lines per leaf.
    // leaves must not be zero.
    const std::size_t linesPerLeaf = std::max<std::size_t>(1, bytes / static_cast<std::size_t>(leaves) / (kLineLength + 2));
    std::string text =
        "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: benchmark\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=top=\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n";
    text.reserve(bytes + bytes / 8);
    // Each round writes 4 * 5 = 20 leaves, so 50 leaves would yield 40.
    for (int g = 0; g < leaves / 20; ++g) {
        const std::string mid = "=mid" + std::to_string(g) + "=";
        text += "--=top=\r\nContent-Type: multipart/related; boundary=\"" + mid + "\"\r\n\r\n";
        for (int m = 0; m < 4; ++m) {
            const std::string in = "=in" + std::to_string(g) + "." + std::to_string(m) + "=";
            text += "--" + mid + "\r\nContent-Type: multipart/alternative; boundary=\"" + in + "\"\r\n\r\n";
            for (int l = 0; l < 5; ++l) {
                text += "--" + in +
                        "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
                for (std::size_t i = 0; i < linesPerLeaf; ++i) base64.AppendLineTo(text);
            }
            text += "--" + in + "--\r\n";
        }
        text += "--" + mid + "--\r\n";
    }
    return text + "--=top=--\r\n";
}

std::string LongHeaderMail(std::size_t bytes) {
    return "From: alice@example.org\r\nX-Long: " + std::string(bytes, 'h') +
           "\r\nContent-Type: text/plain\r\n\r\nshort body\r\n";
}

std::string BlankLinesMail(std::size_t bytes) {
    std::string text;
    // An odd count is rounded down: 5 gives two line breaks, 4 bytes.
    text.reserve(bytes);
    while (text.size() + 2 <= bytes) text += "\r\n";
    return text;
}

}  // namespace generated
