// OpenPGP data that is damaged or built to hurt, in PGP/MIME parts and inline blocks: every job
// ends, and either shows the plain text or writes nothing; a cancelled or wrong passphrase leaves
// the host ready for the next job. Bounds: each test within its ctest timeout (120 s; the nested
// encryption, the longest, takes some 10 s on a 2-core machine); a damaged block's decoding within
// 1 GiB more address space than the process had (AddressSpaceLimit).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "HostileMails.h"
#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace hostile::test {
namespace {

using reading::test::EncryptedEntity;
using reading::test::KeyWeb;
using reading::test::MailOf;
using reading::test::Reader;
using reading::test::SignedEntity;
using reading::test::TextEntity;
using reading::test::kAlicePassphrase;

constexpr char kPlainText[] = "secret words\r\n";

const std::string& goodArmour() {
    static const std::string armour = KeyWeb::shared().encrypted(TextEntity(kPlainText));
    return armour;
}

std::string withoutEndLine(const std::string& armour) {
    return armour.substr(0, armour.find("-----END PGP "));
}

// The checksum line ("=" and four digits before the end line) made wrong, or added wrong.
std::string withBadChecksum(const std::string& armour) {
    const auto end = armour.find("-----END PGP ");
    const auto checksum = armour.rfind("\n=", end);
    if (checksum != std::string::npos && end - checksum <= 8) return armour.substr(0, checksum) + "\n=AAAA\n" + armour.substr(end);
    return armour.substr(0, end) + "=AAAA\n" + armour.substr(end);
}

// The first half of the data lines: every packet after the cut is missing or cut short.
std::string truncated(const std::string& armour) {
    const auto data = armour.find("\n\n") + 2;
    const auto end = armour.find("-----END PGP ");
    const auto cut = armour.find('\n', data + (end - data) / 2) + 1;
    return armour.substr(0, cut) + armour.substr(end);
}

struct DamagedArmour {
    const char* name;
    std::string (*make)();
};

// Packets whose length fields say 4 GiB (less one byte) and that hold a few bytes: an encrypted
// session key (new and old header forms), literal data and compressed data.
const DamagedArmour kDamaged[] = {
    {"ArmourWithoutEnd", [] { return withoutEndLine(goodArmour()); }},
    {"BadChecksum", [] { return withBadChecksum(goodArmour()); }},
    {"TruncatedPackets", [] { return truncated(goodArmour()); }},
    {"FourGiBSessionKeyPacket", [] { return armouredPacket("MESSAGE", "wf//////AwAA"); }},
    {"FourGiBOldFormatPacket", [] { return armouredPacket("MESSAGE", "hv////8DAAAA"); }},
    {"FourGiBLiteralPacket", [] { return armouredPacket("MESSAGE", "y///////YgAA"); }},
    {"FourGiBCompressedPacket", [] { return armouredPacket("MESSAGE", "yP//////AXic"); }},
};

// For its life, the process may map at most 1 GiB more than it has mapped: a decoder that took a
// packet's length of 4 GiB at its word and asked for that much would be refused. Not under
// AddressSanitizer, which reserves terabytes of address space.
class AddressSpaceLimit {
public:
    AddressSpaceLimit() {
        ::getrlimit(RLIMIT_AS, &m_old);
#if !defined(__SANITIZE_ADDRESS__)
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        const rlimit limit{pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30), m_old.rlim_max};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
    }
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit m_old{};
};

// A reader whose every passphrase dialog, up to count of them, is answered with Alice's.
std::unique_ptr<Reader> answeringReader(int count) {
    auto reader = std::make_unique<Reader>(KeyWeb::shared().ring());
    for (int i = 0; i < count; ++i) reader->dialogs().answerPassphrase(kAlicePassphrase);
    return reader;
}

void expectPlainTextOrNothing(const std::optional<std::string>& result) {
    if (result) {
        EXPECT_NE(result->find("secret words"), std::string::npos) << *result;
    }
}

class DamagedArmourTest : public ::testing::TestWithParam<DamagedArmour> {};

TEST_P(DamagedArmourTest, APgpMimePartIsDecryptedOrLeftAsItWas) {
    const std::string mail = MailOf(EncryptedEntity(GetParam().make()));
    const auto reader = answeringReader(3);
    const AddressSpaceLimit limit;
    expectPlainTextOrNothing(reader->decryptMime(mail));
}

TEST_P(DamagedArmourTest, AnInlineBlockIsDecryptedOrLeftAsItWas) {
    const std::string mail = MailOf(TextEntity(GetParam().make()));
    const auto reader = answeringReader(3);
    const AddressSpaceLimit limit;
    expectPlainTextOrNothing(reader->decryptInline(mail));
}

INSTANTIATE_TEST_SUITE_P(Hostile, DamagedArmourTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileCrypto, EncryptionNestedAHundredTimesIsDecryptedToTheInnermostText) {
    constexpr int kLevels = 100;
    std::string entity = TextEntity(kPlainText);
    for (int i = 0; i < kLevels; ++i) entity = EncryptedEntity(KeyWeb::shared().encrypted(entity), "=enc" + std::to_string(i) + "=");
    auto reader = answeringReader(kLevels);
    const auto result = reader->decryptMime(MailOf(entity));
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(result->find(kPlainText), std::string::npos);
    EXPECT_EQ(result->find("multipart/encrypted"), std::string::npos);
    EXPECT_EQ(reader->passphraseDialogs().size(), static_cast<std::size_t>(kLevels));
}

// Parts whose dialog is cancelled, then as many that are decrypted: each cancelled part is asked
// for once more after the first success, not after every one, so the dialogs are 3 per pair
// instead of one per cancelled part per success.
TEST(HostileCrypto, PartsThatFailAreNotTriedAgainAfterEverySuccess) {
    constexpr int kPairs = 50;
    std::vector<std::string> parts;
    for (int i = 0; i < 2 * kPairs; ++i) {
        parts.push_back(EncryptedEntity(KeyWeb::shared().encrypted(TextEntity("part " + std::to_string(i) + "\r\n")),
                                        "=enc" + std::to_string(i) + "="));
    }
    Reader reader(KeyWeb::shared().ring());
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kPairs; ++i) reader.dialogs().cancelPassphrase();
        reader.dialogs().answerPassphrase(kAlicePassphrase);
    }
    for (int i = 2; i < kPairs; ++i) reader.dialogs().answerPassphrase(kAlicePassphrase);

    const auto result = reader.decryptMime(MailOf(reading::test::MixedEntity(parts)));
    ASSERT_TRUE(result.has_value());
    for (int i = 0; i < 2 * kPairs; ++i) {
        EXPECT_EQ(result->find(parts[i]) != std::string::npos, i < kPairs) << i;
        EXPECT_EQ(result->find("part " + std::to_string(i) + "\r\n") != std::string::npos, i >= kPairs) << i;
    }
    EXPECT_EQ(reader.passphraseDialogs().size(), static_cast<std::size_t>(3 * kPairs));
}

// Signed parts over encrypted content whose signatures cannot be checked, then as many encrypted
// parts that are decrypted: each signed part is checked once before the decryptions and once
// after, not again after every decryption. Bound: the ctest timeout (120 s); with a check per
// pair the time grows with the square of the pairs (600 took 23 s, 2,000 would take some four
// minutes); now 2,000 take a few seconds.
TEST(HostileCrypto, SignedPartsThatFailAreNotCheckedAgainAfterEveryDecryption) {
    constexpr int kPairs = 2000;
    const std::string unchecked = SignedEntity(EncryptedEntity(armouredPacket("MESSAGE"), "=inner="),
                                               armouredPacket("SIGNATURE"));
    const std::string encrypted = EncryptedEntity(goodArmour());
    std::vector<std::string> parts(kPairs, unchecked);
    parts.insert(parts.end(), kPairs, encrypted);
    const auto reader = answeringReader(kPairs);
    const auto result = reader->decryptMime(MailOf(reading::test::MixedEntity(parts)));
    ASSERT_TRUE(result.has_value());
    std::size_t decrypted = 0;
    for (auto at = result->find(kPlainText); at != std::string::npos; at = result->find(kPlainText, at + 1)) ++decrypted;
    EXPECT_EQ(decrypted, static_cast<std::size_t>(kPairs));
}

// A signed part or a signature part of no bytes at all: nothing is verified, nothing written.
TEST(HostileCrypto, AnEmptySignedPartOrSignatureIsLeftAsItWas) {
    const std::string signature = KeyWeb::shared().detachedSignature(reading::test::Person::Bob, "");
    Reader reader(KeyWeb::shared().ring());
    EXPECT_EQ(reader.decryptMime(MailOf(SignedEntity("", signature))), std::nullopt);
    EXPECT_EQ(reader.decryptMime(MailOf(SignedEntity(TextEntity("signed\r\n"), ""))), std::nullopt);
}

}  // namespace
}  // namespace hostile::test
