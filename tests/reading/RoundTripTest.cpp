// What the composer's jobs write, read back by the main window's jobs, through the real host and
// plug-in: Alice signs and encrypts a draft to Bob with a copy to herself, then reads it as a
// recipient. Each job, in PGP/MIME and inline form, for an English and a Japanese draft, gives
// back exactly the entity or text that was encrypted or signed, with the report of her signature.
// Once more through the b2host program itself, in batch with a passphrase file.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "Iconv.h"
#include "KeyWeb.h"
#include "ProgramRun.h"
#include "Reader.h"
#include "TempFolder.h"
#include "TestFiles.h"

namespace reading::test {
namespace {

using Entry = std::vector<std::string>;

const std::string kSeparator = "***************** Original PGP message follows *****************\r\n\r\n";
const std::string kAlice = "Alice <alice@example.org>";

std::string InCharset(const std::string& utf8, const char* charset) {
    return *b2host::Iconv(charset, "UTF-8").convert(utf8);
}

struct Draft {
    const char* name;
    bool japanese;         // the user's language and code page
    std::string fields;    // the header fields before the content fields
    std::string content;   // the content fields as composed
    std::string body;      // in the mail's charset
    std::string entity;    // what the PGP/MIME forms encrypt or sign
    std::string shown;     // the body in the message view once decrypted, in the ANSI code page
    std::string subject;   // the mail's name in PGP's log, in the ANSI code page

    std::string source() const { return fields + content + "\r\n" + body; }
};

// Without a Content-Transfer-Encoding field, the entity carries the field empty.
Draft EnglishDraft() {
    const std::string content = "Content-Type: text/plain; charset=us-ascii\r\n", body = "Hello Bob,\r\n\r\nsee you.\r\n";
    return {"English",
            false,
            "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nCc: Alice <alice@example.org>\r\n"
            "Subject: hello\r\nMIME-Version: 1.0\r\n",
            content,
            body,
            content + "Content-Transfer-Encoding: \r\n\r\n" + body,
            body,
            "hello"};
}

Draft JapaneseDraft() {
    const std::string text = "ボブさん、\r\n\r\n日本語の暗号メールです。\r\n";
    const std::string content = "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n";
    const std::string body = InCharset(text, "ISO-2022-JP");
    return {"Japanese",
            true,
            "From: =?ISO-2022-JP?B?GyRCJSIlaiU5GyhC?= <alice@example.org>\r\n"
            "To: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?= <bob@example.org>\r\nCc: alice@example.org\r\n"
            "Subject: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?=\r\nMIME-Version: 1.0\r\n",
            content,
            body,
            content + "\r\n" + body,
            InCharset(text, "CP932"),
            InCharset("ボブ", "CP932")};
}

enum class Job { Encrypt, Sign, SignAndEncrypt };

const char* CommandOf(Job job) {
    switch (job) {
    case Job::Encrypt:
        return "encrypt";
    case Job::Sign:
        return "sign";
    case Job::SignAndEncrypt:
        return "sign-encrypt";
    }
    return "";
}

bool Signs(Job job) {
    return job != Job::Encrypt;
}

bool Encrypts(Job job) {
    return job != Job::Sign;
}

std::string BoundaryOf(const std::string& mail) {
    const std::string parameter = "boundary=\"";
    const auto start = mail.find(parameter) + parameter.size();
    return mail.substr(start, mail.find('"', start) - start);
}

std::string ReportPart(const std::string& report) {
    return "Content-Type: text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + report + Footer();
}

// The mail as the main window's job writes it: the sent mail's header fields, its content turned
// into multipart/mixed under the same boundary.
std::string MixedMail(const Draft& draft, const std::string& boundary, const std::vector<std::string>& parts) {
    std::string mail = draft.fields + "Content-Type: multipart/mixed; boundary=\"" + boundary +
                       "\"\r\nContent-Transfer-Encoding: 7bit\r\n\r\n";
    for (const std::string& part : parts) mail += "--" + boundary + "\r\n" + part + "\r\n";
    return mail + "--" + boundary + "--\r\n";
}

// The local time in PGP's log, as the user's locale writes it.
std::string LoggedTime(std::time_t made, bool japanese) {
    std::tm local{};
    ::localtime_r(&made, &local);
    char text[64];
    const char* format = japanese ? "%Y/%-m/%-d %-H:%M:%S" : "%-m/%-d/%Y %-I:%M:%S %p";
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

// The plug-in signs at some second while the test runs: what the test expects of the second at
// which it matches, else of the first second, so that a failure shows the difference.
template <class Text>
Text MadeDuring(std::time_t from, std::time_t to, const Text& actual, const std::function<Text(std::time_t)>& expected) {
    for (std::time_t second = from; second <= to; ++second) {
        if (expected(second) == actual) return actual;
    }
    return expected(from);
}

struct Case {
    Job job;
    bool pgpMime;
    Draft draft;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const std::string job = info.param.job == Job::Encrypt ? "Encrypt" : info.param.job == Job::Sign ? "Sign" : "SignAndEncrypt";
    return job + (info.param.pgpMime ? "PgpMime" : "Inline") + info.param.draft.name;
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << CommandOf(c.job) << (c.pgpMime ? " PGP/MIME " : " inline ") << c.draft.name;
}

class RoundTrip : public ::testing::TestWithParam<Case> {
protected:
    const Case& c = GetParam();
    const KeyWeb& web = KeyWeb::shared();
    Reader reader{web.ring(), c.draft.japanese};

    // Alice's composer: the recipients' dialog offers her key and Bob's first, in key ring order
    // (Forger's user ID names Bob's address too), and she chooses those two.
    std::string Sent() {
        if (Encrypts(c.job)) reader.dialogs().answerRecipients({0, 1}, c.pgpMime);
        if (c.job == Job::Sign) reader.dialogs().answerSigningKey(0, c.pgpMime);
        if (c.job == Job::SignAndEncrypt) reader.dialogs().answerSigningKey(0);
        if (Signs(c.job)) reader.dialogs().answerPassphrase(kAlicePassphrase);
        const auto sent = reader.run(CommandOf(c.job), c.draft.source());
        if (!sent) {
            ADD_FAILURE() << "the composer's job wrote nothing back";
            return "";
        }
        if (Encrypts(c.job)) {
            const auto offered = reader.dialogs().asked().front().candidates;
            EXPECT_EQ(offered.at(0).userId, kAlice);
            EXPECT_EQ(offered.at(1).userId, web.userId(Person::Bob));
        }
        return *sent;
    }
};

TEST_P(RoundTrip, TheReaderGetsBackWhatWasSentWithTheReportOfTheSignature) {
    const std::time_t from = std::time(nullptr);
    const std::string sent = Sent();
    ASSERT_NE(sent, "");
    if (Encrypts(c.job)) reader.dialogs().answerPassphrase(kAlicePassphrase);
    const auto read = c.pgpMime ? reader.decryptMime(sent) : reader.decryptInline(sent);
    const std::time_t to = std::time(nullptr);

    if (c.pgpMime) {
        ASSERT_TRUE(read);
        const std::function<std::string(std::time_t)> expected = [&](std::time_t made) {
            std::vector<std::string> parts = {c.draft.entity};
            if (Signs(c.job)) parts.push_back(ReportPart(GoodReportAt(kAlice, made, c.draft.japanese)));
            return MixedMail(c.draft, BoundaryOf(sent), parts);
        };
        EXPECT_EQ(*read, MadeDuring(from, to, *read, expected));
        EXPECT_TRUE(reader.log().empty()) << "PGP/MIME signatures are reported in the mail only";
        return;
    }
    // A clear-signed text is verified and logged, and nothing is written back.
    EXPECT_EQ(read, Encrypts(c.job) ? std::optional(c.draft.shown + "\r\n" + kSeparator) : std::nullopt);
    const auto log = reader.log();
    const std::function<std::vector<Entry>(std::time_t)> expected = [&](std::time_t made) {
        if (!Signs(c.job)) return std::vector<Entry>{};
        return std::vector<Entry>{
            {"Good Signature", c.draft.subject, kAlice, "Implicit Trust", LoggedTime(made, c.draft.japanese)}};
    };
    EXPECT_EQ(log, MadeDuring(from, to, log, expected));
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (const Draft& draft : {EnglishDraft(), JapaneseDraft()}) {
        for (const Job job : {Job::Encrypt, Job::Sign, Job::SignAndEncrypt}) {
            for (const bool pgpMime : {true, false}) cases.push_back({job, pgpMime, draft});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, RoundTrip, ::testing::ValuesIn(EveryCase()), CaseName);

// In batch the recipients' dialog takes every key found, Alice's among them, and the signing
// dialog her key; the passphrase file answers both passphrase dialogs.
TEST(RoundTripThroughTheProgram, SignAndEncryptThenDecryptGivesTheDraftBack) {
    UseTokyoTime();
    const b2host::TempFolder folder;
    const Draft draft = EnglishDraft();
    const auto path = [&](const char* name) { return (folder.path() / name).string(); };
    testsupport::writeFile(path("draft.eml"), draft.source());
    testsupport::writeFile(path("passphrase"), std::string(kAlicePassphrase) + "\n");
    // Its result on standard output, which is also kept in the file named.
    const auto b2host = [&](std::vector<std::string> args, const char* kept) {
        const std::vector<std::string> global = {B2HOST_PROGRAM, "--batch", "--homedir", KeyWeb::shared().ring().string(),
                                                 "--passphrase-file", path("passphrase"), "--log", path("pgp.log")};
        args.insert(args.begin(), global.begin(), global.end());
        const auto run = testsupport::ProgramRun::of(args);
        EXPECT_EQ(run.status, 0) << args.back();
        EXPECT_EQ(run.err, "");
        testsupport::writeFile(path(kept), run.out);
        return run.out;
    };

    const std::time_t from = std::time(nullptr);
    const std::string sent = b2host({"sign-encrypt", "--in", path("draft.eml")}, "mime.eml");
    const std::string read = b2host({"decrypt-mime", "--in", path("mime.eml")}, "temp.eml");
    b2host({"sign-encrypt", "--inline", "--in", path("draft.eml")}, "inline.eml");
    const std::string shown = b2host({"decrypt-inline", "--in", path("inline.eml")}, "shown.txt");
    const std::time_t to = std::time(nullptr);

    const std::function<std::string(std::time_t)> expected = [&](std::time_t made) {
        return MixedMail(draft, BoundaryOf(sent), {draft.entity, ReportPart(GoodReportAt(kAlice, made))});
    };
    EXPECT_EQ(read, MadeDuring(from, to, read, expected));
    EXPECT_EQ(shown, draft.shown + "\r\n" + kSeparator);
    const auto log = LogEntriesIn(path("pgp.log"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Entry(log[0].begin(), log[0].begin() + 4),
              (Entry{"Good Signature", draft.subject, kAlice, "Implicit Trust"}));
}

}  // namespace
}  // namespace reading::test
