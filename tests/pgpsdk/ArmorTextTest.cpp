// The armour edits: the Version header line and the repair of a block cut before its end line.
#include <gtest/gtest.h>

#include "ArmorText.h"

namespace pgpsdk {
namespace {

// Checks three text edits on literal input: choosing the Version line, inserting a header into an
// armoured block, and adding a lost end line. The version cases pair a text with the expected
// line, or with nullopt where no line is usable. The header and end line tests compare whole
// outputs or their tails, so a shifted line break fails as well.
TEST(VersionHeaderLine, TakesTheFirstLineThatIsNeitherEmptyNorTheSignatureSeparator) {
    const struct {
        const char* text;
        std::optional<std::string> line;
    } cases[] = {
        {"-- \nTAVIK version 0.01.2\nhttps://example.org/\n", "Version: TAVIK version 0.01.2"},
        {"-- \r\n\r\nTAVIK\r\n", "Version: TAVIK"},
        {"Plain", "Version: Plain"},
        {"\n\n-- \n", std::nullopt},
        {"", std::nullopt},
        {"A\tB\x01" "C  \n", "Version: ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(versionHeaderLine(c.text), c.line);
    }
    // The limit covers the whole line: "Version: " takes 9 characters, which leaves 67 of the 200
    // x.
    EXPECT_EQ(versionHeaderLine(std::string(200, 'x'))->size(), 76u);
}

TEST(ArmorHeader, GoesAfterTheBeginLineOfTheDataBlock) {
    const std::string message = "-----BEGIN PGP MESSAGE-----\r\n\r\nhQEM\r\n=abcd\r\n-----END PGP MESSAGE-----\r\n";
    const SecureBytes out = withArmorHeader(secureCopy(message.data(), message.size()), "Version: X");
    EXPECT_EQ(asText(out), "-----BEGIN PGP MESSAGE-----\r\nVersion: X\r\n\r\nhQEM\r\n=abcd\r\n-----END PGP MESSAGE-----\r\n");

    const std::string clear = "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\ntext\n-----BEGIN PGP SIGNATURE-----\n\nwsB\n-----END PGP SIGNATURE-----\n";
    const SecureBytes signedOut = withArmorHeader(secureCopy(clear.data(), clear.size()), "Version: X");
    // In a clear-signed message the header belongs to the signature block; the signed text and its
    // Hash line stay as they were.
    EXPECT_EQ(asText(signedOut), "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\ntext\n-----BEGIN PGP SIGNATURE-----\nVersion: X\n\nwsB\n-----END PGP SIGNATURE-----\n");
}

TEST(ArmorEnd, IsAddedOnlyWhereItIsMissing) {
    const auto repaired = withArmorEnd("-----BEGIN PGP MESSAGE-----\n\nhQEM\n=abcd\n");
    ASSERT_TRUE(repaired);
    EXPECT_EQ(asText(*repaired), "-----BEGIN PGP MESSAGE-----\n\nhQEM\n=abcd\n-----END PGP MESSAGE-----\n");

    // The dash-escaped line inside the text looks like a begin line but must not be taken for one;
    // the missing end is that of the signature. The input also stops without a line break.
    const auto clear = withArmorEnd("-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA256\r\n\r\n- -----BEGIN PGP x\r\n"
                                    "-----BEGIN PGP SIGNATURE-----\r\n\r\nwsB\r\n=abcd");
    ASSERT_TRUE(clear);
    // The break that closes the last line is added as a plain LF, even though this input uses
    // CRLF.
    EXPECT_TRUE(asText(*clear).ends_with("=abcd\n-----END PGP SIGNATURE-----\n"));

    EXPECT_FALSE(withArmorEnd("-----BEGIN PGP MESSAGE-----\n\nhQEM\n-----END PGP MESSAGE-----\n"));
    EXPECT_FALSE(withArmorEnd("\x85\x01\x0c binary"));
    EXPECT_FALSE(withArmorEnd("text -----BEGIN PGP MESSAGE----- not at a line start"));
}

}  // namespace
}  // namespace pgpsdk
