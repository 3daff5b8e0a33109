// What the composer's PGP commands write, read by two peers: GnuPG (the encrypted part decrypted,
// the detached signature verified over the first part's exact bytes, the inline forms decrypted
// or verified) and GMime with its GnuPG back end, through its own PGP/MIME and armour calls. Each
// job in each form, on English and Japanese (ISO-2022-JP) drafts with and without an attachment
// that the draft declares 8bit: both peers must find the draft's content and Alice's signature.
#include <gtest/gtest.h>

#include <sstream>

#include "GmimePeer.h"
#include "OutgoingHost.h"
#include "TestText.h"

namespace b2host {
namespace {

using test::armourOf;
using test::curveKeys;
using test::GmimePeer;
using test::Job;
using test::PeerReading;
using test::PeerSignature;

struct Draft {
    const char* name;
    bool japanese;                    // the user's language and code page
    std::string source;               // as the composer opens it
    std::vector<std::string> leaves;  // the decoded content of its parts
};

const std::string kLatin1Notes = "Gr\xfc\xdf" "e aus K\xf6ln, \xe0 bient\xf4t.\r\n";

std::string addressFields(bool japanese) {
    return japanese ? "From: =?ISO-2022-JP?B?GyRCJSIlaiU5GyhC?= <alice@example.org>\r\n"
                      "To: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?= <bob@example.org>\r\n"
                      "Subject: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?=\r\nMIME-Version: 1.0\r\n"
                    : "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: notes\r\n"
                      "MIME-Version: 1.0\r\n";
}

// The line break before a delimiter line belongs to the delimiter, not to the part's content.
std::string withoutLastLineBreak(const std::string& text) {
    return text.substr(0, text.size() - 2);
}

Draft draftOf(const char* name, bool japanese, bool attachment) {
    const std::string charset = japanese ? "ISO-2022-JP" : "us-ascii";
    const std::string text = japanese ? test::inCharset("ボブさん、\r\n\r\n添付の覚え書きです。\r\n", charset)
                                      : "Dear Bob,\r\n\r\nthe notes are attached.\r\n";
    const std::string textPart =
        "Content-Type: text/plain; charset=" + charset + "\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + text;
    if (!attachment) return {name, japanese, addressFields(japanese) + textPart, {text}};
    return {name,
            japanese,
            addressFields(japanese) + "Content-Type: multipart/mixed; boundary=\"part\"\r\n\r\n--part\r\n" + textPart +
                "--part\r\nContent-Type: text/plain; charset=iso-8859-1; name=\"notes.txt\"\r\n"
                "Content-Disposition: attachment; filename=\"notes.txt\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
                kLatin1Notes + "--part--\r\n",
            {withoutLastLineBreak(text), withoutLastLineBreak(kLatin1Notes)}};
}

const Draft kDrafts[] = {
    draftOf("english", false, false),
    draftOf("english_attachment", false, true),
    draftOf("japanese", true, false),
    draftOf("japanese_attachment", true, true),
};

struct Form {
    Job job;
    bool inlineForm;
};

struct Case {
    const Draft* draft;
    Form form;
};

std::string nameOf(const Case& c) {
    const char* job = c.form.job == Job::Encrypt ? "Encrypt" : c.form.job == Job::Sign ? "Sign" : "SignAndEncrypt";
    return std::string(c.draft->name) + "_" + job + (c.form.inlineForm ? "_Inline" : "_PgpMime");
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << nameOf(c);
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Draft& draft : kDrafts) {
        for (const Job job : {Job::Encrypt, Job::Sign, Job::SignAndEncrypt}) {
            for (const bool inlineForm : {false, true}) cases.push_back({&draft, {job, inlineForm}});
        }
    }
    return cases;
}

// GnuPG's status lines as the signatures they report.
std::vector<PeerSignature> signaturesIn(const std::string& status) {
    std::vector<PeerSignature> signatures;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag, kind, fingerprint;
        fields >> tag >> kind >> fingerprint;
        if (kind == "VALIDSIG") signatures.push_back({true, fingerprint});
        if (kind == "BADSIG" || kind == "ERRSIG") signatures.push_back({false, fingerprint});
    }
    return signatures;
}

// The part of the mail, cut at its delimiters, that holds armour.
std::string armouredText(const std::string& mail) {
    const auto begin = mail.find("-----BEGIN PGP ");
    if (begin == std::string::npos) return "";
    const auto end = mail.find("-----END PGP ", begin);
    return end == std::string::npos ? "" : mail.substr(begin, mail.find("\r\n", end) + 2 - begin);
}

// What GnuPG reads in the result, in the peer's terms.
PeerReading gnupgReading(const std::string& result, const Form& form) {
    const auto& gnupg = curveKeys().gnupg();
    PeerReading reading;
    testsupport::GpgRun run;
    if (form.job == Job::Sign && !form.inlineForm) {
        const auto parts = test::partsOf(result, test::boundaryOf(result));
        if (parts.size() != 2) {
            reading.error = "not two parts";
            return reading;
        }
        run = gnupg.verifyDetached(armourOf(parts[1], "SIGNATURE"), parts[0]);
        reading.leaves = test::leavesOf(parts[0]);
    } else {
        run = gnupg.gpg({"--passphrase", curveKeys().person("bob").passphrase, "--decrypt"}, armouredText(result));
        reading.leaves = form.inlineForm ? std::vector<std::string>{run.output} : test::leavesOf(run.output);
    }
    if (run.exitCode != 0) reading.error = run.messages;
    reading.signatures = signaturesIn(run.status);
    return reading;
}

PeerReading gmimeReading(const GmimePeer& gmime, const std::string& result, const Form& form) {
    if (form.inlineForm) return gmime.readArmour(result);
    return form.job == Job::Sign ? gmime.verifySigned(result) : gmime.decryptEncrypted(result);
}

// The draft's content as a peer reads it from a result. A clear-signed text is read back with the
// line break that stands between it and the armour, as the format has it for a text that ends
// with one.
std::vector<std::string> expectedLeaves(const Draft& draft, const Form& form) {
    if (!form.inlineForm) return draft.leaves;
    return {form.job == Job::Sign ? draft.leaves.front() + "\r\n" : draft.leaves.front()};
}

// GMime hands a decrypted entity over with LF line ends.
std::vector<std::string> withLf(std::vector<std::string> texts) {
    for (std::string& text : texts) std::erase(text, '\r');
    return texts;
}

class OutgoingPeers : public ::testing::TestWithParam<Case> {
protected:
    const Draft& draft() const { return *GetParam().draft; }
    const Form& form() const { return GetParam().form; }

    std::string result() {
        test::OutgoingHost outgoing(curveKeys(), draft().japanese);
        outgoing.answerInBatch(curveKeys().person("alice").passphrase, form().inlineForm);
        const auto outcome = outgoing.run(draft().source, form().job);
        EXPECT_EQ(outcome.result, Host::CommandResult::WroteBack);
        return outcome.source;
    }
    void expectRead(const char* peer, const PeerReading& reading, bool exactLineEnds) const {
        SCOPED_TRACE(peer);
        EXPECT_EQ(reading.error, "");
        const auto expected = expectedLeaves(draft(), form());
        if (exactLineEnds) {
            EXPECT_EQ(reading.leaves, expected);
        } else {
            EXPECT_EQ(withLf(reading.leaves), withLf(expected));
        }
        if (form().job == Job::Encrypt) {
            EXPECT_TRUE(reading.signatures.empty());
        } else {
            ASSERT_EQ(reading.signatures.size(), 1u);
            EXPECT_TRUE(reading.signatures[0].good);
            EXPECT_EQ(reading.signatures[0].fingerprint, curveKeys().person("alice").fingerprint);
        }
    }
};

TEST_P(OutgoingPeers, GnupgAndGmimeReadTheDraftAndAlicesSignature) {
    const std::string written = result();
    if (!form().inlineForm) {
        for (unsigned char c : written) ASSERT_LT(c, 0x80u) << "a PGP/MIME result travels in 7 bit:\n" << written;
    }
    expectRead("GnuPG", gnupgReading(written, form()), true);
    const GmimePeer gmime(curveKeys());
    expectRead("GMime", gmimeReading(gmime, written, form()), false);
}

INSTANTIATE_TEST_SUITE_P(Drafts, OutgoingPeers, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return nameOf(info.param); });

}  // namespace
}  // namespace b2host
