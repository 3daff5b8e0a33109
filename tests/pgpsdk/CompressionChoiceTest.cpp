// Whether the encode compresses: text yes, the base64 of compressed data no, and either way gpg
// reads the message the layer writes.
#include <gtest/gtest.h>

#include <random>

#include "GnupgHome.h"
#include "SdkSession.h"
#include "engine/CompressionChoice.h"

namespace pgpsdk::test {
namespace {

using testsupport::GnupgHome;

// Grows by whole words until size is reached, so the text can end up to 10 bytes past it. The
// fixed seed and the plain modulo give the same text on each run; a standard distribution could
// pick other words with another library.
std::string prose(std::size_t size) {
    static const char* const kWords[] = {"the", "letter", "was", "sent", "on", "Monday", "and", "we", "read", "it",
                                         "twice", "before", "answering", "with", "a", "short", "note", "about", "plans"};
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) {
        text += kWords[random() % std::size(kWords)];
        text += text.size() % 70 < 62 ? " " : "\r\n";
    }
    return text;
}

// Keeps the low byte of each draw. With the fixed seed, a shorter result is a prefix of a longer
// one.
std::string randomBytes(std::size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Encodes whole groups of three only: one or two bytes left over are dropped and no padding is
// written. The bytes 4D 61 6E form the group 0x4D616E, whose top six bits are 19, so its first
// digit is T.
std::string base64Lines(const std::string& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
        const auto group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16 |
                                                      static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                                      static_cast<unsigned char>(bytes[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[(group >> shift) & 63];
        // A line is 76 digits and a two-byte line end, 78 together. Digits come in fours and 76 is
        // a multiple of 4, so the size cannot step over a line's end: it breaks at 76, then at
        // 154.
        if (text.size() % 78 == 76) text += "\r\n";
    }
    return text;
}

bool compresses(const std::string& input) {
    const auto choice = engine::compressionFor(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
    return std::string(choice.algorithm) == "ZLIB";
}

TEST(CompressionChoice, TextIsCompressedAndAlreadyCompressedDataIsNot) {
    const std::string attachment = base64Lines(randomBytes(3 << 20));
    // The two mixed rows differ in the share of base64: about 4.1 MiB of it after 64 KiB of prose
    // is expected uncompressed, 3 MiB after as much prose compressed.
    const struct {
        const char* what;
        std::string input;
        bool compressed;
    } cases[] = {
        {"a short note", "Hello Bob\r\n", true},
        {"random bytes of no more than 4 KiB", randomBytes(4096), true},
        {"prose of 40 KiB, judged whole", prose(40 << 10), true},
        {"prose of 8 MiB, judged on samples", prose(8 << 20), true},
        {"a base64 zip of 40 KiB", base64Lines(randomBytes(30 << 10)), false},
        {"a base64 zip of 4 MiB", attachment, false},
        {"random bytes", randomBytes(1 << 20), false},
        {"a letter with a large base64 zip", prose(64 << 10) + attachment, false},
        {"a letter and a base64 zip of the same size", prose(3 << 20) + attachment.substr(0, 3 << 20), true},
    };
    for (const auto& c : cases) EXPECT_EQ(compresses(c.input), c.compressed) << c.what;
}

TEST(CompressionChoice, GnupgReadsTheMessageCompressedOrNot) {
    GnupgHome home;
    const std::string fingerprint = home.makeKey("Bob <bob@example.org>", "bob pass", "future-default");
    home.exportSecretToSecring(fingerprint, "bob pass");
    SdkSession session(home.path());
    const auto keys = session.findKeys({"bob@example.org"});
    // Both inputs are about 256 KiB: 192 KiB of random bytes make 65536 groups, thus 262144 digits
    // plus line ends.
    for (const auto& [input, compressed] : {std::pair{prose(256 << 10), true},
                                            std::pair{base64Lines(randomBytes(192 << 10)), false}}) {
        const Encoded encoded = session.encrypt(input, keys.get());
        ASSERT_EQ(encoded.error, kPGPError_NoErr);
        const auto decrypted = home.gpg({"--passphrase", "bob pass", "--decrypt"}, encoded.text);
        EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
        EXPECT_TRUE(decrypted.output == input);
        const auto packets = home.gpg({"--passphrase", "bob pass", "--list-packets"}, encoded.text);
        EXPECT_EQ(packets.output.find("compressed packet: algo=2") != std::string::npos, compressed) << packets.output;
        // Armour turns 3 bytes into 4, a growth of about 1.33, so 7/5 leaves some room for line
        // ends and packet headers. Compressed prose must stay below its input in spite of that
        // growth.
        EXPECT_LT(encoded.text.size(), compressed ? input.size() : input.size() * 7 / 5);
    }
}

}  // namespace
}  // namespace pgpsdk::test
