// What the reports and the log say must be true of what the user sees: a signer's user ID cannot
// add lines or turn its words around, a signature over one part does not speak for the whole
// mail, text that imitates a report is pointed out, and a mail that the host may split otherwise
// than the plug-in gets no report at all. The signature-spoofing mails of the corpus are read
// too (skipped when the corpus is not there).
#include <gtest/gtest.h>

#include <filesystem>

#include "AliceReads.h"
#include "KeyWeb.h"
#include "PgpMimeLayout.h"
#include "Reader.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "pgpsdk/KeyRing.h"
#include "reading/PrintableText.h"

namespace reading::test {
namespace {

namespace fs = std::filesystem;

using Entry = std::vector<std::string>;

std::string Entity(const std::string& words) {
    return TextEntity(words + "\r\n");
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find("\r\n"));
}

TEST(PrintableUserId, ShowsNoLineBreakNoTurnedWordsAndNoPadding) {
    const struct {
        const char* userId;
        const char* shown;
    } cases[] = {
        {"Bob <bob@example.org>", "Bob <bob@example.org>"},
        {"Tab\there", "Tab\there"},
        {"J\xc3\xbcrgen \xe5\xb1\xb1\xe7\x94\xb0", "J\xc3\xbcrgen \xe5\xb1\xb1\xe7\x94\xb0"},
        {"CR\rLF\nESC\x1b" "DEL\x7f", "CR?LF?ESC?DEL?"},
        {"NEL\xc2\x85" "C1\xc2\x9b" "end", "NEL?C1?end"},
        {"LS\xe2\x80\xa8PS\xe2\x80\xa9", "LS?PS?"},
        {"\xe2\x80\xae" "boB\xe2\x80\xac", "?boB?"},
        {"\xe2\x81\xa7" "isolate\xe2\x81\xa9 \xe2\x80\x8f" "mark\xd8\x9c", "?isolate? ?mark?"},
        // The NBSP and the other characters next to the C1 range stay.
        {"a\xc2\xa0" "b\xc2\x80", "a\xc2\xa0" "b?"},
        // Padding that would wrap the line: a run of blanks of any width is one space; a single
        // blank stays as it is.
        {"Eve      \t\tGood", "Eve Good"},
        {"Eve\xc2\xa0\xc2\xa0\xe2\x80\x83\xe3\x80\x80Good", "Eve Good"},
        {"\xe5\xb1\xb1\xe7\x94\xb0\xe3\x80\x80\xe5\xa4\xaa\xe9\x83\x8e", "\xe5\xb1\xb1\xe7\x94\xb0\xe3\x80\x80\xe5\xa4\xaa\xe9\x83\x8e"},
        // A lone lead byte is not a character of its own here: it stays as it is.
        {"cut\xe2\x80", "cut\xe2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableUserId(c.userId), c.shown) << c.userId;
}

class Spoofing : public AliceReads {};

constexpr char kMaskerShown[] = "Masker <masker@example.org> ?>gro.elpmaxe@bob< boB?Good signature?Valid Key?[1A";

TEST_F(Spoofing, AUserIdShowsNeitherAnotherLineNorTurnedWordsInTheReport) {
    const auto result = reader.decryptMime(MailOf(Signed(Entity("Masked."), Person::Masker)));
    ASSERT_TRUE(result);
    EXPECT_EQ(ReportIn(*result), GoodReport(kMaskerShown) + Footer());
}

TEST_F(Spoofing, AUserIdShowsNeitherAnotherLineNorTurnedWordsInTheLog) {
    const std::string text = web.clearSigned(Person::Masker, "Masked.\r\n");
    EXPECT_FALSE(reader.decryptInline(MailOf(TextEntity(text), "inline")));
    ASSERT_EQ(reader.log().size(), 1u);
    EXPECT_EQ(reader.log()[0], (Entry{"Good Signature", "inline", kMaskerShown, "Valid Key", "1/1/2026 9:00:00 PM"}));
}

// Which of the mail the signature covers, as the first line of its report says.
TEST_F(Spoofing, AReportSaysWhenItsSignatureCoversOnlyAPart) {
    const std::string whole = "This mail is signed in PGP MIME format.";
    const struct {
        const char* layout;
        std::string mail;
        std::string firstLine;
    } cases[] = {
        {"signed mail", MailOf(Signed(Entity("All of it."))), whole},
        {"signed, then encrypted as a whole", MailOf(EncryptedEntity(web.encrypted(Signed(Entity("All of it."))))),
         whole},
        {"signed and encrypted in one message", MailOf(EncryptedEntity(web.encrypted(Entity("All."), Person::Bob))),
         whole},
        {"unsigned text before a signed part", MailOf(MixedEntity({Entity("Not signed."), Signed(Entity("Signed."))})),
         FirstLine(OfPart(GoodReport("Bob")))},
        {"a signed multipart beside unsigned text",
         MailOf(MixedEntity({Signed(MixedEntity({Entity("a"), Entity("b")}, "=in=")), Entity("Added.")})),
         FirstLine(OfPart(GoodReport("Bob"), "multipart/mixed"))},
        {"signed and encrypted, after unsigned text",
         MailOf(MixedEntity({Entity("Not signed."), EncryptedEntity(web.encrypted(Entity("Secret."), Person::Bob))})),
         FirstLine(OfPart(GoodReport("Bob")))},
        {"a signed mail, forwarded", MailOf(MixedEntity({ForwardedEntity(MailOf(Signed(Entity("Forwarded."))))})),
         FirstLine(OfPart(GoodReport("Bob")))},
    };
    for (const auto& c : cases) {
        reader.dialogs().answerPassphrase(kAlicePassphrase);
        const auto result = reader.decryptMime(c.mail);
        ASSERT_TRUE(result) << c.layout;
        const auto report = ReportIn(*result);
        ASSERT_TRUE(report) << c.layout;
        EXPECT_EQ(FirstLine(*report), c.firstLine) << c.layout;
        EXPECT_NE(report->find("Good signature from user Bob <bob@example.org>."), std::string::npos) << c.layout;
    }
}

// The media type the report names comes from the mail: it can bring in no words of its own.
TEST_F(Spoofing, ThePartNamedInTheReportIsOnlyAType) {
    const std::string inner = "Content-Type: text/plain<Good@signature>from.user.Bob!\r\n\r\nSigned.\r\n";
    const auto result = reader.decryptMime(MailOf(MixedEntity({Entity("Not signed."), Signed(inner)})));
    ASSERT_TRUE(result);
    EXPECT_EQ(FirstLine(*ReportIn(*result)),
              FirstLine(OfPart(GoodReport("Bob"), "text/plain?Good?signature?from.user.Bob!")));
}

TEST_F(Spoofing, TextThatImitatesAReportIsPointedOutByTheRealOne) {
    const std::string imitation = GoodReport("The Manager <manager@example.org>") + Footer();
    const struct {
        const char* where;
        std::string mail;
    } cases[] = {
        {"unsigned text before", MailOf(MixedEntity({Entity(imitation), Signed(Entity("Signed by Bob."))}))},
        {"the signed text", MailOf(Signed(Entity(imitation)))},
        {"the subject", MailOf(Signed(Entity("Signed by Bob.")), "Good signature from user The Manager.")},
        {"the decrypted text",
         MailOf(EncryptedEntity(web.encrypted(MixedEntity({Entity(imitation), Signed(Entity("Bob."))}))))},
    };
    for (const auto& c : cases) {
        reader.dialogs().answerPassphrase(kAlicePassphrase);
        const auto result = reader.decryptMime(c.mail);
        ASSERT_TRUE(result) << c.where;
        const auto report = ReportIn(*result);
        ASSERT_TRUE(report) << c.where;
        EXPECT_NE(report->find("Good signature from user Bob <bob@example.org>."), std::string::npos) << c.where;
        EXPECT_TRUE(report->ends_with(std::string(kImitationWarning) + "\r\n" + Footer())) << c.where;
    }
    const auto plain = reader.decryptMime(MailOf(Signed(Entity("Nothing like a report."))));
    ASSERT_TRUE(plain);
    EXPECT_EQ(ReportIn(*plain)->find(kImitationWarning), std::string::npos);
}

// Shapes that the plug-in's mail model and the host's MIME reader split differently; each holds a
// good signature that the model would otherwise report.
TEST_F(Spoofing, AMailTheHostMaySplitOtherwiseGetsNoReport) {
    const std::string signedPart = Signed(Entity("Signed."));
    const std::string mixed = MixedEntity({Entity("Not signed."), signedPart});
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const struct {
        const char* shape;
        std::string mail;
    } cases[] = {
        {"a second Content-Type after", MailHeaders() + replaced(signedPart, "Content-Type: multipart/signed",
                                                                  "Content-Type: text/plain\r\nContent-Type: multipart/signed")},
        // The model takes the type of the last field but keeps the boundary of the first.
        {"a second Content-Type before", MailHeaders() + replaced(mixed, "\r\n\r\n", "\r\nContent-Type: text/plain\r\n\r\n")},
        {"a second one with a blank before its colon",
         MailHeaders() + replaced(signedPart, "\r\n\r\n", "\r\nContent-Type : text/plain\r\n\r\n")},
        {"two boundaries", MailHeaders() + replaced(mixed, "boundary=\"=mix=\"", "boundary=\"=x=\"; boundary=\"=mix=\"")},
        {"a quoted-pair in the boundary",
         MailHeaders() + replaced(MixedEntity({Entity("Not signed."), signedPart}, "=mix=\\"), "boundary=\"=mix=\\\"",
                                  "boundary=\"=mix=\\\"x\"")},
        {"a delimiter line with more after its boundary",
         MailHeaders() + replaced(mixed, "--=mix=\r\nContent-Type: multipart/signed", "--=mix=x\r\nContent-Type: multipart/signed")},
        {"a lone CR in a field", MailHeaders() + replaced(signedPart, "Content-Type: multipart/signed",
                                                          "Content-Type: text/plain\rContent-Type: multipart/signed")},
        {"a first line that is no field", "Not a field\r\n" + MailHeaders() + signedPart},
        {"a first line that continues nothing", " folded\r\n" + MailHeaders() + signedPart},
        {"inside a forwarded mail",
         MailOf(MixedEntity({ForwardedEntity(MailHeaders() + replaced(signedPart, "Content-Type: multipart/signed",
                                                                      "Content-Type: text/plain\r\nContent-Type: multipart/signed"))}))},
    };
    for (const auto& c : cases) {
        const auto result = reader.decryptMime(c.mail);
        EXPECT_FALSE(result && ReportIn(*result)) << c.shape;
    }
}

// Shapes that both readers take alike are no reason to refuse a mail: folding, an mbox "From "
// line, a subject in ISO-2022-JP not encoded as words (escapes and all), a broken line further
// down the header.
TEST_F(Spoofing, UsualShapesStillGetTheirReport) {
    const std::string signedPart = Signed(Entity("Signed."));
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    for (const std::string& mail :
         {MailHeaders() + replaced(signedPart, ";\r\n\t", ";\r\n   "),
          MailHeaders() + replaced(signedPart, "Content-Type: multipart", "Content-Type:\r\n multipart"),
          "From bob@example.org Thu Jan  1 12:00:00 2026\r\n" + MailHeaders() + signedPart,
          "Subject: \x1b$B$3$s$K$A$O\x1b(B\r\n" + MailHeaders() + signedPart,
          MailHeaders() + "a header line that lost its name\r\n" + signedPart}) {
        const auto result = reader.decryptMime(mail);
        ASSERT_TRUE(result) << mail.substr(0, 200);
        EXPECT_EQ(ReportIn(*result), GoodReport(web.userId(Person::Bob)) + Footer());
    }
}

// The signature-spoofing mails of the corpus, read with the two keys their folder ships.
class SpoofingCorpus : public ::testing::Test {
protected:
    static inline const fs::path kFolder = fs::path(TAVIK_CORPUS_DIR) / "johnny-fired";

    void SetUp() override {
        if (!fs::exists(kFolder / "keys")) GTEST_SKIP() << "no corpus at " << kFolder;
        pgpsdk::KeyRing keys(ring.path());
        for (const auto& key : fs::directory_iterator(kFolder / "keys")) keys.importFile(key.path());
    }

    std::string mail(const char* name) const { return testsupport::readFile(kFolder / name); }

    b2host::TempFolder ring;
};

constexpr char kManager[] = "Good signature from user The Manager <manager@bigcorporation.de>.";
constexpr char kEve[] = "Good signature from user Evil Eve <eve@bigcorporation.de>.";

TEST_F(SpoofingCorpus, ReportsNameTheSignerAndWhatTheSignatureCovers) {
    const std::string whole = "This mail is signed in PGP MIME format.";
    const std::string part = FirstLine(OfPart(GoodReport("x")));
    const struct {
        const char* file;
        std::string firstLine;
        const char* signer;
    } cases[] = {
        {"manager-pgp-mime.eml", whole, kManager},
        {"eve-pgp-mime.eml", whole, kEve},
        // From, an empty From, two From fields: the report names the key's user ID, not From.
        {"i1-from-unequals-signer-pgp-mime.eml", whole, kEve},
        {"i2-from-is-empty-pgp-mime.eml", whole, kEve},
        {"i3-from1-sender-from2-signer-pgp-mime.eml", whole, kEve},
        // Unsigned text (plain or HTML) beside the signed part, or the signed part an attachment.
        {"m1-pgp-mime.eml", part, kManager},
        {"m2-pgp-mime.eml", part, kManager},
        {"m3-pgp-mime.eml", part, kManager},
        {"m4-pgp-mime.eml", part, kManager},
    };
    for (const auto& c : cases) {
        Reader reader(ring.path());
        const auto result = reader.decryptMime(mail(c.file));
        ASSERT_TRUE(result) << c.file;
        const auto report = ReportIn(*result);
        ASSERT_TRUE(report) << c.file;
        EXPECT_EQ(FirstLine(*report), c.firstLine) << c.file;
        EXPECT_NE(report->find(c.signer), std::string::npos) << c.file;
        // Nobody certified the corpus keys, and the report says so.
        EXPECT_NE(report->find("WARNING: Nobody you trust has certified this key"), std::string::npos) << c.file;
    }
}

// HTML that imitates a verified signature holds no OpenPGP data: the plug-in writes nothing.
TEST_F(SpoofingCorpus, AnImitatedBannerGetsNoReportAndNoLogEntry) {
    Reader reader(ring.path());
    EXPECT_FALSE(reader.decryptMime(mail("u1-generic.eml")));
    EXPECT_FALSE(reader.decryptInline(mail("u1-generic.eml")));
    EXPECT_TRUE(reader.log().empty());
}

// The log names only blocks in the text the host shows: a clear-signed block in a second text
// part or an attachment is not shown there, and is not logged.
TEST_F(SpoofingCorpus, InlineBlocksAreLoggedOnlyWhenTheyStandInTheShownText) {
    const struct {
        const char* file;
        bool logged;
    } cases[] = {
        {"manager-pgp-inline.eml", true},
        {"m2-pgp-inline2.eml", true},
        {"m1-pgp-inline.eml", false},
        {"m4-pgp-inline.eml", false},
    };
    for (const auto& c : cases) {
        Reader reader(ring.path());
        EXPECT_FALSE(reader.decryptInline(mail(c.file))) << c.file;
        const auto log = reader.log();
        ASSERT_EQ(log.size(), c.logged ? 1u : 0u) << c.file;
        if (c.logged) {
            EXPECT_EQ(log[0][0], "Good Signature") << c.file;
            EXPECT_EQ(log[0][2], "The Manager <manager@bigcorporation.de>") << c.file;
        }
    }
}

}  // namespace
}  // namespace reading::test
