// What the composer's PGP commands write, through the real host and plug-in with real keys: the
// exact bytes of each PGP/MIME and inline result, and GnuPG's judgement of them (it decrypts the
// encrypted part to exactly the entity, verifies the detached signature over the first part's
// exact bytes with the hash its micalg names, and decrypts and verifies the inline forms).
#include <gtest/gtest.h>

#include "Drafts.h"
#include "OutgoingHost.h"
#include "TestText.h"

namespace b2host {
namespace {

using test::armourOf;
using test::boundaryOf;
using test::curveKeys;
using test::encryptedMail;
using test::Job;
using test::OutgoingHost;
using test::partsOf;
using test::signatureHash;
using test::signedMail;
using testsupport::KeyKind;
using testsupport::TestKeys;

struct Draft {
    const char* name;
    bool japanese;       // the user's language and code page
    std::string source;  // as the composer opens it
    std::string entity;  // what the PGP/MIME forms encrypt or sign
    std::string text;    // what the inline forms encode: the composer's text in the mail's charset
};

Draft plainDraft() {
    return {"plain", false, test::kDraft,
            "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: \r\n\r\nHello Bob\r\n",
            "Hello Bob\r\n"};
}

Draft japaneseDraft() {
    const std::string body = test::inCharset("ボブさん、\r\n\r\n日本語の暗号メールです。\r\n", "ISO-2022-JP");
    const std::string fields = "Content-Type: text/plain; charset=ISO-2022-JP\r\nContent-Transfer-Encoding: 7bit\r\n";
    return {
        "japanese", true,
        "From: =?ISO-2022-JP?B?GyRCJSIlaiU5GyhC?= <alice@example.org>\r\n"
        "To: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?= <bob@example.org>\r\nSubject: =?ISO-2022-JP?B?GyRCJVwlVhsoQg==?=\r\n"
        "MIME-Version: 1.0\r\n" +
            fields + "\r\n" + body,
        fields + "\r\n" + body, body};
}

struct Case {
    KeyKind kind;
    Draft draft;
};

std::string nameOf(const Case& c) {
    return std::string(c.kind == KeyKind::Rsa ? "Rsa" : "Curve25519") + "_" + c.draft.name;
}

std::string testName(const ::testing::TestParamInfo<Case>& info) {
    return nameOf(info.param);
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << nameOf(c);
}

// The header block of the draft, with its empty line: an inline result keeps it as it is.
std::string headerOf(const std::string& draft) {
    return draft.substr(0, draft.find("\r\n\r\n") + 4);
}

// The name after "micalg=pgp-", up to the end of its line.
std::string micalgOf(const std::string& mail) {
    const std::string parameter = "; micalg=pgp-";
    const auto from = mail.find(parameter);
    if (from == std::string::npos) return "";
    const auto start = from + parameter.size();
    return mail.substr(start, mail.find("\r\n", start) - start);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class OutgoingResult : public ::testing::TestWithParam<Case> {
protected:
    const TestKeys& keys() const { return TestKeys::of(GetParam().kind); }
    const Draft& draft() const { return GetParam().draft; }
    const testsupport::Person& alice() const { return keys().person("alice"); }
    const testsupport::Person& bob() const { return keys().person("bob"); }

    // The composer's message after the job, which must have written its result back.
    std::string resultOf(Job job, bool inlineForm = false) {
        OutgoingHost outgoing(keys(), draft().japanese);
        outgoing.answerInBatch(alice().passphrase, inlineForm);
        const auto outcome = outgoing.run(draft().source, job);
        EXPECT_EQ(outcome.result, Host::CommandResult::WroteBack);
        EXPECT_TRUE(outcome.enabled);
        EXPECT_EQ(outgoing.statusLines(), "");
        return outcome.source;
    }
    testsupport::GpgRun decryptAsBob(const std::string& message) const {
        return keys().gnupg().gpg({"--passphrase", bob().passphrase, "--decrypt"}, message);
    }
    // The armour carries the plug-in's footer as its version.
    static void expectFooter(const std::string& armour) {
        const auto second = armour.find("\r\n") + 2;
        EXPECT_EQ(armour.substr(second, armour.find("\r\n", second) - second), "Version: TAVIK version 0.01.2");
    }
    void expectGoodSignatureByAlice(const testsupport::GpgRun& run) const {
        EXPECT_TRUE(has(run.status, "[GNUPG:] GOODSIG ")) << run.status << run.messages;
        EXPECT_TRUE(has(run.status, "[GNUPG:] VALIDSIG " + alice().fingerprint)) << run.status;
    }
};

TEST_P(OutgoingResult, EncryptIsMultipartEncryptedAndDecryptsToTheEntity) {
    const std::string result = resultOf(Job::Encrypt);
    const std::string boundary = boundaryOf(result), armour = armourOf(result, "MESSAGE");
    ASSERT_NE(boundary, "") << result;
    ASSERT_NE(armour, "") << result;
    EXPECT_EQ(result, encryptedMail(draft().source, boundary, armour));
    expectFooter(armour);
    const auto decrypted = decryptAsBob(armour);
    EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
    EXPECT_EQ(decrypted.output, draft().entity);
    EXPECT_FALSE(has(decrypted.status, "SIG ")) << "encrypted only";
}

TEST_P(OutgoingResult, SignIsMultipartSignedAndVerifiesOverTheFirstPartWithTheHashOfItsMicalg) {
    const std::string result = resultOf(Job::Sign);
    const std::string boundary = boundaryOf(result), signature = armourOf(result, "SIGNATURE");
    const std::string micalg = micalgOf(result);
    EXPECT_EQ(result, signedMail(draft().source, boundary, micalg, draft().entity, signature));
    expectFooter(signature);

    const auto parts = partsOf(result, boundary);
    ASSERT_EQ(parts.size(), 2u);
    const auto verified = keys().gnupg().verifyDetached(signature, parts[0]);
    EXPECT_EQ(verified.exitCode, 0) << verified.messages;
    expectGoodSignatureByAlice(verified);
    const std::map<std::string, int> hashes = {{"sha256", 8}, {"sha384", 9}, {"sha512", 10}, {"sha224", 11}};
    ASSERT_TRUE(hashes.contains(micalg)) << result;
    EXPECT_EQ(signatureHash(verified.status), hashes.at(micalg));
}

TEST_P(OutgoingResult, SignAndEncryptIsMultipartEncryptedWithASignatureInside) {
    const std::string result = resultOf(Job::SignAndEncrypt);
    const std::string boundary = boundaryOf(result), armour = armourOf(result, "MESSAGE");
    EXPECT_EQ(result, encryptedMail(draft().source, boundary, armour));
    expectFooter(armour);
    const auto decrypted = decryptAsBob(armour);
    EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
    EXPECT_EQ(decrypted.output, draft().entity);
    expectGoodSignatureByAlice(decrypted);
}

// The inline forms replace the composer's text and leave the rest of the mail as it was.
TEST_P(OutgoingResult, InlineEncryptReplacesTheTextWithAMessageThatDecryptsToIt) {
    const std::string result = resultOf(Job::Encrypt, true);
    const std::string armour = armourOf(result, "MESSAGE");
    EXPECT_EQ(result, headerOf(draft().source) + armour);
    expectFooter(armour);
    const auto decrypted = decryptAsBob(armour);
    EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
    EXPECT_EQ(decrypted.output, draft().text);
}

// The text stands as it was between the armour header and the line break before the signature.
TEST_P(OutgoingResult, InlineSignReplacesTheTextWithItsClearSignedForm) {
    const std::string result = resultOf(Job::Sign, true);
    const std::string signature = armourOf(result, "SIGNATURE");
    const std::string clearSigned =
        "-----BEGIN PGP SIGNED MESSAGE-----\r\nHash: SHA512\r\n\r\n" + draft().text + "\r\n" + signature;
    EXPECT_EQ(result, headerOf(draft().source) + clearSigned);
    expectFooter(signature);
    const auto verified = keys().gnupg().gpg({"--decrypt"}, clearSigned);
    EXPECT_EQ(verified.exitCode, 0) << verified.messages;
    expectGoodSignatureByAlice(verified);
    EXPECT_EQ(verified.output, draft().text + "\r\n");
}

TEST_P(OutgoingResult, InlineSignAndEncryptReplacesTheTextWithASignedMessage) {
    const std::string result = resultOf(Job::SignAndEncrypt, true);
    const std::string armour = armourOf(result, "MESSAGE");
    EXPECT_EQ(result, headerOf(draft().source) + armour);
    const auto decrypted = decryptAsBob(armour);
    EXPECT_EQ(decrypted.exitCode, 0) << decrypted.messages;
    EXPECT_EQ(decrypted.output, draft().text);
    expectGoodSignatureByAlice(decrypted);
}

INSTANTIATE_TEST_SUITE_P(Keys, OutgoingResult,
                         ::testing::Values(Case{KeyKind::Curve25519, plainDraft()}, Case{KeyKind::Rsa, plainDraft()},
                                           Case{KeyKind::Curve25519, japaneseDraft()}),
                         testName);

// The composer's message after a job with the Curve25519 keys, which must have written its result.
OutgoingHost::Outcome written(const std::string& draft, Job job) {
    OutgoingHost outgoing(curveKeys());
    auto outcome = outgoing.run(draft, job);
    EXPECT_EQ(outcome.result, Host::CommandResult::WroteBack);
    return outcome;
}

std::string draftFrom(const std::string& from, const std::string& recipients) {
    return "From: " + from + "\r\n" + recipients +
           "Subject: s\r\nContent-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHi\r\n";
}

// The micalg is the hash of the signature made, which follows the signing key's preferences.
TEST(OutgoingMicalg, NamesTheHashTheSigningKeyUses) {
    const struct {
        const char* signer;
        const char* micalg;
        int hash;
    } cases[] = {{"alice", "sha512", 10}, {"sha256", "sha256", 8}, {"sha384", "sha384", 9}};
    for (const auto& c : cases) {
        const auto& signer = curveKeys().person(c.signer);
        OutgoingHost outgoing(curveKeys());
        outgoing.answerInBatch(signer.passphrase);
        const auto outcome = outgoing.run(draftFrom(signer.userId, "To: bob@example.org\r\n"), Job::Sign);
        ASSERT_EQ(outcome.result, Host::CommandResult::WroteBack) << c.signer;
        EXPECT_EQ(micalgOf(outcome.source), c.micalg) << outcome.source;
        const auto parts = partsOf(outcome.source, boundaryOf(outcome.source));
        ASSERT_EQ(parts.size(), 2u);
        const auto verified = curveKeys().gnupg().verifyDetached(armourOf(parts[1], "SIGNATURE"), parts[0]);
        EXPECT_TRUE(has(verified.status, "VALIDSIG " + signer.fingerprint)) << verified.status;
        EXPECT_EQ(signatureHash(verified.status), c.hash) << c.signer;
    }
}

// Bcc recipients are encrypted to like the others; the Bcc field stays in the composer's mail,
// and only the content fields are inside the encrypted entity.
TEST(OutgoingRecipients, EveryRecipientFieldCountsAndBccStaysInTheComposer) {
    const struct {
        const char* fields;
        std::vector<const char*> recipients;
    } cases[] = {
        {"Bcc: Carol <carol@example.org>\r\n", {"carol"}},
        {"To: , ;\r\nCc: bob@example.org\r\nBcc: Carol <carol@example.org>\r\n", {"bob", "carol"}},
    };
    for (const auto& c : cases) {
        for (const Job job : {Job::Encrypt, Job::SignAndEncrypt}) {
            const std::string draft = draftFrom("Alice <alice@example.org>", c.fields);
            const auto outcome = written(draft, job);
            const std::string armour = armourOf(outcome.source, "MESSAGE");
            EXPECT_EQ(outcome.source, encryptedMail(draft, boundaryOf(outcome.source), armour));
            for (const char* name : c.recipients) {
                const auto& recipient = curveKeys().person(name);
                const auto decrypted =
                    curveKeys().gnupg().gpg({"--passphrase", recipient.passphrase, "--decrypt"}, armour);
                EXPECT_EQ(decrypted.exitCode, 0) << name << decrypted.messages;
                EXPECT_EQ(
                    decrypted.output,
                    "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\nHi\r\n");
            }
            const auto packets = curveKeys().gnupg().gpg({"--list-packets"}, armour);
            size_t keyPackets = 0;
            for (auto at = packets.output.find(":pubkey enc packet:"); at != std::string::npos;
                 at = packets.output.find(":pubkey enc packet:", at + 1)) {
                ++keyPackets;
            }
            EXPECT_EQ(keyPackets, c.recipients.size()) << c.fields;
        }
    }
}

// The composer re-encodes its 8bit and binary parts before the entity is taken (so that what
// is signed travels unchanged), and the re-encoding stays even where the job then fails.
TEST(OutgoingEightBit, AnEightBitDraftIsReencodedBeforeSigningAndStillVerifies) {
    const std::string draft =
        "From: Alice <alice@example.org>\r\nTo: bob@example.org\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\nGr\xc3\xbc\xc3\x9f"
        "e\r\n--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n"
        "\x01\xff\xfe\r\n--b--\r\n";
    const auto outcome = written(draft, Job::Sign);
    for (unsigned char c : outcome.source) ASSERT_LT(c, 0x80u) << outcome.source;
    const std::string boundary = boundaryOf(outcome.source);
    const auto parts = partsOf(outcome.source, boundary);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(
        parts[0].starts_with("Content-Type: multipart/mixed; boundary=\"b\"\r\n"
                             "Content-Transfer-Encoding: \r\n\r\n--b\r\n"))
        << parts[0];
    EXPECT_TRUE(parts[0].ends_with("\r\n--b--\r\n")) << parts[0];
    EXPECT_TRUE(has(parts[0], "Content-Transfer-Encoding: quoted-printable")) << parts[0];
    EXPECT_TRUE(has(parts[0], "Content-Transfer-Encoding: base64")) << parts[0];
    EXPECT_TRUE(outcome.source.ends_with("\r\n--" + boundary + "--\r\n"));
    const auto verified = curveKeys().gnupg().verifyDetached(armourOf(parts[1], "SIGNATURE"), parts[0]);
    EXPECT_EQ(verified.exitCode, 0) << verified.messages;
    EXPECT_TRUE(has(verified.status, "GOODSIG")) << verified.status;
}

// What followed the parts of a multipart draft is the draft's content: it does not stay in the
// clear after the encrypted result.
TEST(OutgoingEpilogue, TheDraftsEpilogueGoesWithItsParts) {
    const std::string draft =
        "From: Alice <alice@example.org>\r\nTo: bob@example.org\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\npreamble\r\n--b\r\n"
        "Content-Type: text/plain\r\n\r\nsecret\r\n--b--\r\nepilogue secret\r\n";
    const auto outcome = written(draft, Job::Encrypt);
    EXPECT_FALSE(has(outcome.source, "secret")) << outcome.source;
    EXPECT_FALSE(has(outcome.source, "preamble")) << outcome.source;
    const std::string armour = armourOf(outcome.source, "MESSAGE");
    EXPECT_EQ(outcome.source, encryptedMail(draft, boundaryOf(outcome.source), armour));
    const auto decrypted = curveKeys().gnupg().gpg({"--passphrase", "bob pass", "--decrypt"}, armour);
    EXPECT_EQ(decrypted.output,
              "Content-Type: multipart/mixed; boundary=\"b\"\r\nContent-Transfer-Encoding: \r\n\r\n"
              "preamble\r\n--b\r\nContent-Type: text/plain\r\n\r\nsecret\r\n--b--\r\n"
              "epilogue secret\r\n");
}

}  // namespace
}  // namespace b2host
