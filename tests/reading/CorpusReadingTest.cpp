// The mails of the corpus, written by other programs, read by the plug-in with the keys their
// folder ships: what it decrypts and the signature results it reports, against the outcomes
// GnuPG had (expected.tsv). Skipped when the corpus is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "CorpusOutcome.h"
#include "Reader.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "pgpsdk/KeyRing.h"

namespace reading::test {
namespace {

namespace fs = std::filesystem;

using testsupport::CorpusMail;
using testsupport::readFile;

const fs::path kCorpus = TAVIK_CORPUS_DIR;

// Where the plug-in's reading is not GnuPG's, and why.
const std::map<std::string, const char*> kOtherwise = {
    // The plug-in takes only the layouts of RFC 3156; these are multipart/mixed parts that hold
    // application/pgp-encrypted and application/octet-stream side by side.
    {"kde/openpgp-encrypted-ambiguous-mime.mbox", "mangled PGP/MIME"},
    {"kde/openpgp-encrypted-applemail.mbox", "mangled PGP/MIME"},
    {"notmuch/current__mangling__mixed-up.eml", "mangled PGP/MIME"},
    {"notmuch/mangling__mixed-up.eml", "mangled PGP/MIME"},
    {"thunderbird/alice-broken-exchange.eml", "mangled PGP/MIME"},
    // The signature part is application/broken-signature, not application/pgp-signature.
    {"kde/openpgp-signed-no-protocol.mbox", "not a PGP signature part"},
    // The SDK layer reads the signature although its armour's checksum is wrong: it is bad.
    {"thunderbird/bob-to-alice-signed-damaged-signature.eml", "damaged armour read"},
    // GnuPG stops at the conflicting digests; the SDK layer reports the signature bad.
    {"thunderbird/sigspoof-git-commit.eml", "digest conflict reported bad"},
    // The SDK layer cannot decrypt these yet: literal data in the "MIME" format (protected
    // headers), and a message to a hidden recipient.
    {"protected-headers/pgpmime-enc+legacy-disp.eml", "literal data format 'm'"},
    {"protected-headers/pgpmime-layered+legacy-disp.eml", "literal data format 'm'"},
    {"protected-headers/pgpmime-layered.eml", "literal data format 'm'"},
    {"protected-headers/pgpmime-sign+enc+legacy-disp.eml", "literal data format 'm'"},
    {"protected-headers/pgpmime-sign+enc.eml", "literal data format 'm'"},
    {"protected-headers/unfortunately-complex.eml", "literal data format 'm'"},
    {"thunderbird/encrypted-to-alice-as-hidden-recipient.eml", "hidden recipient"},
    // The armour does not stand in the text the host shows: that is the first text part, and
    // for these an HTML part, an unsigned text part before the signed one, or an attachment.
    {"thunderbird/bob-enc-html-nbsp.eml", "armour in HTML"},
    {"thunderbird/partial-encrypt-for-alice-html.eml", "armour in HTML"},
    {"johnny-fired/m1-pgp-inline.eml", "armour in the second text part"},
    {"johnny-fired/m4-pgp-inline.eml", "armour in an attachment"},
    // The host shows a quoted-printable text decoded, and the "=" that ends an armour line is a
    // soft line break there.
    {"kde/crlf-encrypted-with-signature.mbox", "armour joined by quoted-printable"},
    // The host hands the text over in its ANSI code page: a clear-signed UTF-8 text that is not
    // ASCII reaches the check changed.
    {"thunderbird/alice-utf.eml", "UTF-8 text in the ANSI code page"},
    {"thunderbird/signed-inline-indented.eml", "UTF-8 text in the ANSI code page"},
};

// A key ring folder per corpus folder, with every key the folder ships.
class CorpusRings {
public:
    const fs::path& of(const std::string& folder) {
        auto& ring = m_rings[folder];
        if (!ring) {
            ring = std::make_unique<b2host::TempFolder>();
            pgpsdk::KeyRing keys(ring->path());
            for (const auto& key : fs::directory_iterator(kCorpus / folder / "keys")) keys.importFile(key.path());
        }
        return ring->path();
    }

private:
    std::map<std::string, std::unique_ptr<b2host::TempFolder>> m_rings;
};

// Every passphrase of a folder, again and again: a passphrase dialog checks each answer against
// the key and asks up to three times.
void AnswerPassphrases(Reader& reader, const std::string& folder) {
    static const std::map<std::string, std::vector<std::string>> kPassphrases = {
        {"gmime", {"no.secret"}}, {"memoryhole", {"_winston_", "_julia_", "_obrian_"}}, {"thunderbird", {"x"}}};
    const auto found = kPassphrases.find(folder);
    if (found == kPassphrases.end()) return;
    for (int round = 0; round < 6; ++round) {
        for (const std::string& passphrase : found->second) reader.dialogs().answerPassphrase(passphrase);
    }
}

class Corpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCorpus / "expected.tsv")) GTEST_SKIP() << "no corpus at " << kCorpus;
    }
    CorpusRings rings;
};

TEST_F(Corpus, PgpMimeMailsAreReadAsGnupgReadThem) {
    int read = 0;
    for (const CorpusMail& mail : testsupport::expectedMails(kCorpus)) {
        if (mail.kind != "pgpmime" || kOtherwise.contains(mail.file)) continue;
        const std::string folder = mail.file.substr(0, mail.file.find('/'));
        Reader reader(rings.of(folder));
        AnswerPassphrases(reader, folder);
        const auto result = reader.decryptMime(readFile(kCorpus / mail.file));
        const std::string text = result.value_or(readFile(kCorpus / mail.file));
        EXPECT_EQ(testsupport::reportedSignatures(text), testsupport::expectedSignatures(mail.sigs)) << mail.file;
        const bool stillEncrypted = text.find("-----BEGIN PGP MESSAGE-----") != std::string::npos;
        if (mail.decrypt == "yes") {
            EXPECT_TRUE(result && !stillEncrypted) << mail.file;
        } else if (mail.decrypt == "no") {
            EXPECT_TRUE(!result || stillEncrypted) << mail.file;
        }
        ++read;
    }
    EXPECT_GT(read, 90);
}

TEST_F(Corpus, InlineMailsAreReadAsGnupgReadThem) {
    int read = 0;
    for (const CorpusMail& mail : testsupport::expectedMails(kCorpus)) {
        if (mail.kind != "inline" || kOtherwise.contains(mail.file)) continue;
        const std::string folder = mail.file.substr(0, mail.file.find('/'));
        Reader reader(rings.of(folder));
        AnswerPassphrases(reader, folder);
        const auto shown = reader.decryptInline(readFile(kCorpus / mail.file));
        if (mail.decrypt != "n/a") {
            EXPECT_EQ(shown.has_value(), mail.decrypt == "yes") << mail.file;
        }
        EXPECT_EQ(testsupport::loggedSignatures(reader.log()), testsupport::expectedSignatures(mail.sigs)) << mail.file;
        ++read;
    }
    EXPECT_GT(read, 15);
}

}  // namespace
}  // namespace reading::test
