// Armoured blocks in the text a reader sees: encrypted blocks become their plain text above the
// separator line, signatures go to PGP's log, and the log's lines for each kind of signer.
#include <gtest/gtest.h>

#include "AliceReads.h"
#include "KeyWeb.h"
#include "MailRoundTrip.h"
#include "PgpMimeLayout.h"
#include "Reader.h"

namespace reading::test {
namespace {

using Entry = std::vector<std::string>;

const std::string kSeparator = "***************** Original PGP message follows *****************\r\n\r\n";

std::string TextMail(const std::string& text, const std::string& subject = "inline") {
    return MailOf(TextEntity(WithCrLfLineEnds(text)), subject);
}

class Inline : public AliceReads {};

TEST_F(Inline, AnEncryptedBlockBecomesItsTextAboveTheSeparator) {
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto shown = reader.decryptInline(TextMail("Hi Alice,\n\n  > quoted\n\n" + web.encrypted("The plain text.\r\n") +
                                                     "\nBob\n"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "The plain text.\r\n\r\n" + kSeparator);
    EXPECT_TRUE(reader.log().empty());
}

TEST_F(Inline, TwoBlocksAreDecryptedInTheirOrderUnderOneSeparator) {
    for (int i = 0; i < 2; ++i) reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto shown = reader.decryptInline(TextMail(web.encrypted("First.") + "\nBetween.\n" + web.encrypted("Second.")));
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "First.\r\nSecond.\r\n" + kSeparator);
}

TEST_F(Inline, AnEncryptedAndSignedBlockIsDecryptedAndLoggedOnce) {
    reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto shown = reader.decryptInline(TextMail(web.encrypted("Signed and sealed.", Person::Bob)));
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "Signed and sealed.\r\n" + kSeparator);
    EXPECT_EQ(reader.log(), (std::vector<Entry>{
                                {"Good Signature", "inline", "Bob <bob@example.org>", "Valid Key", "1/1/2026 9:00:00 PM"}}));
}

// Nothing was decrypted, so nothing is written back: the signature's trace is in the log only.
TEST_F(Inline, AClearSignedBlockIsLoggedAndTheTextStays) {
    EXPECT_FALSE(reader.decryptInline(TextMail(web.clearSigned(Person::Bob, "Signed in the clear.\n"))));
    EXPECT_EQ(reader.log().size(), 1u);
}

TEST_F(Inline, KeyBlocksAndBlocksWithoutTheirEndAreLeftAlone) {
    std::string cut = web.encrypted("Never shown.");
    cut.erase(cut.find("-----END PGP"));
    EXPECT_FALSE(reader.decryptInline(TextMail(web.publicKey(Person::Bob))));
    EXPECT_FALSE(reader.decryptInline(TextMail("Cut short:\n" + cut)));
    EXPECT_TRUE(reader.passphraseDialogs().empty());
    EXPECT_TRUE(reader.log().empty());
}

// The subject stands on one line of the log, decoded as the host decodes encoded words.
TEST_F(Inline, TheLogNamesTheMailByItsDecodedSubject) {
    const std::pair<const char*, const char*> cases[] = {
        {"=?ISO-8859-1?Q?Gr=FC=DFe_aus_Berlin?=", "Gr\xfc\xdf" "e aus Berlin"},
        {"=?ISO-8859-1?Q?Gr=FC=DFe?=\r\n =?ISO-8859-1?Q?_aus_Berlin?=", "Gr\xfc\xdf" "e aus Berlin"},
        {"folded\r\n\tover two lines", "folded\tover two lines"},
        // a line break hidden in an encoded word cannot start a line of the log
        {"=?ISO-8859-1?Q?Hi=0D=0AGood_Signature?=", "Hi??Good Signature"},
    };
    for (const auto& [subject, logged] : cases) {
        Reader one(web.ring());
        one.decryptInline(TextMail(web.clearSigned(Person::Bob, "Signed.\n"), subject));
        const auto log = one.log();
        ASSERT_EQ(log.size(), 1u) << subject;
        EXPECT_EQ(log[0][1], logged);
    }
}

// One message per signature: result, subject, signer, trust, and the date with what is wrong
// with the key, or why there is no date.
TEST_F(Inline, EachKindOfSignatureHasItsLogLines) {
    struct Case {
        const char* name;
        std::string text;
        Entry entry;
    };
    std::string tampered = web.clearSigned(Person::Bob, "Signed as written.\n");
    tampered[tampered.find("as written")] = 'A';
    const std::string eveKeyId = "0x" + web.fingerprint(Person::Eve).substr(24);
    const Case cases[] = {
        {"good", web.clearSigned(Person::Bob, "Good.\n"),
         {"Good Signature", "inline", "Bob <bob@example.org>", "Valid Key", "1/1/2026 9:00:00 PM"}},
        {"bad", tampered, {"Bad Signature", "inline", "Bob <bob@example.org>", "Valid Key", "Bad Signature"}},
        {"unknown key", web.clearSigned(Person::Eve, "Unknown.\n"),
         {"Bad Signature", "inline", "(Unknown, KeyID=" + eveKeyId + ")", "Invalid Key",
          "1/1/2026 9:00:00 PM (Unknown Key)"}},
        {"own key", web.clearSigned(Person::Alice, "Mine.\n"),
         {"Good Signature", "inline", "Alice <alice@example.org>", "Implicit Trust", "1/1/2026 9:00:00 PM"}},
        {"marginal", web.clearSigned(Person::Carol, "Marginal.\n"),
         {"Good Signature", "inline", "Carol <carol@example.org>", "Marginal Key", "1/1/2026 9:00:00 PM (Invalid Key)"}},
        {"cannot sign", web.samsClearSigned(),
         {"Good Signature", "inline", "Sam <sam@example.org>", "Valid Key", "Signing algorithm not supported"}},
        {"line break in the user ID", web.clearSigned(Person::Forger, "Forged?\n"),
         {"Good Signature", "inline", "Forger <forger@example.org>??Good signature from user Bob <bob@example.org>.",
          "Valid Key", "1/1/2026 9:00:00 PM"}},
    };
    for (const Case& c : cases) {
        Reader one(web.ring());
        EXPECT_FALSE(one.decryptInline(TextMail(c.text))) << c.name;
        EXPECT_EQ(one.log(), std::vector<Entry>{c.entry}) << c.name;
    }
}

}  // namespace
}  // namespace reading::test
