// Every mail of the corpus read through b2host's command line as a user would: the folder's keys
// imported with `b2host keys import` into a key ring folder of the test's own, then
// `b2host decrypt-mime`, and for armoured mails `b2host decrypt-inline` with the PGP log in a file,
// against GnuPG's outcome in expected.tsv: decrypted or not, and each signature good, bad or by a
// key not shipped, with its signer. Where the plug-in's outcome is not GnuPG's, the table below
// says why, mail by mail: a difference the standards or the plug-in's design make right, or a
// known fault. One test per mail; skipped, and said so, where there is no corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "CliRun.h"
#include "Corpus.h"
#include "CorpusOutcome.h"
#include "TempFolder.h"

namespace b2host {
namespace {

namespace fs = std::filesystem;
using testsupport::Corpus;
using testsupport::CorpusMail;

struct Outcome {
    bool decrypted = false;
    std::multiset<std::string> signatures;  // "good:EMAIL", "bad:EMAIL", "nokey:KEYID"
};

enum class Difference { ByDesign, Fault };

struct Known {
    Difference difference;
    const char* why;
};

// Where the plug-in's outcome differs from GnuPG's.
const std::map<std::string, Known> kDifferences = {
    // RFC 3156 takes only multipart/encrypted with application/pgp-encrypted and
    // application/octet-stream as its parts; these hold the two parts inside multipart/mixed.
    {"kde/openpgp-encrypted-ambiguous-mime.mbox", {Difference::ByDesign, "mangled PGP/MIME (RFC 3156 layout only)"}},
    {"kde/openpgp-encrypted-applemail.mbox", {Difference::ByDesign, "mangled PGP/MIME (RFC 3156 layout only)"}},
    {"notmuch/current__mangling__mixed-up.eml", {Difference::ByDesign, "mangled PGP/MIME (RFC 3156 layout only)"}},
    {"notmuch/mangling__mixed-up.eml", {Difference::ByDesign, "mangled PGP/MIME (RFC 3156 layout only)"}},
    {"thunderbird/alice-broken-exchange.eml", {Difference::ByDesign, "mangled PGP/MIME (RFC 3156 layout only)"}},
    // RFC 3156: the signature part is application/pgp-signature; this one is not.
    {"kde/openpgp-signed-no-protocol.mbox", {Difference::ByDesign, "signature part not application/pgp-signature"}},
    // The armour's checksum is wrong; the SDK layer reads the signature anyway and finds it bad,
    // where GnuPG refuses the armour. Either way the mail is not shown as good.
    {"thunderbird/bob-to-alice-signed-damaged-signature.eml", {Difference::ByDesign, "damaged armour reported bad"}},
    // Two digests in one signature packet: GnuPG stops, the SDK layer reports a bad signature.
    {"thunderbird/sigspoof-git-commit.eml", {Difference::ByDesign, "conflicting digests reported bad"}},
    // The armour is not in the text the host shows (its first text part): HTML, an unsigned
    // text part before the signed one, an attachment.
    {"thunderbird/bob-enc-html-nbsp.eml", {Difference::ByDesign, "armour in an HTML part, not in the shown text"}},
    {"thunderbird/partial-encrypt-for-alice-html.eml", {Difference::ByDesign, "armour in an HTML part, not in the shown text"}},
    {"johnny-fired/m1-pgp-inline.eml", {Difference::ByDesign, "armour in the second text part, not in the shown text"}},
    {"johnny-fired/m4-pgp-inline.eml", {Difference::ByDesign, "armour in an attachment, not in the shown text"}},
    // The shown text is quoted-printable decoded, and there the "=" that ends an armour line
    // is a soft line break that joins two lines of the armour.
    {"kde/crlf-encrypted-with-signature.mbox", {Difference::ByDesign, "armour lines joined by quoted-printable"}},
    // The host hands the shown text over in its ANSI code page: a clear-signed UTF-8 text that
    // is not all ASCII reaches the check changed, as it would in the real host.
    {"thunderbird/alice-utf.eml", {Difference::ByDesign, "UTF-8 clear-signed text through the ANSI code page"}},
    {"thunderbird/signed-inline-indented.eml", {Difference::ByDesign, "UTF-8 clear-signed text through the ANSI code page"}},
    // Faults below the SDK layer: librnp 0.16 refuses literal data in the "mime" format ('m', as
    // protected headers write it: "unknown data format 109"), and finds no key for a message to
    // a hidden recipient (a wildcard key ID); its own command line fails the same way.
    {"protected-headers/pgpmime-enc+legacy-disp.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"protected-headers/pgpmime-layered+legacy-disp.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"protected-headers/pgpmime-layered.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"protected-headers/pgpmime-sign+enc+legacy-disp.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"protected-headers/pgpmime-sign+enc.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"protected-headers/unfortunately-complex.eml", {Difference::Fault, "librnp refuses literal data format 'm'"}},
    {"thunderbird/encrypted-to-alice-as-hidden-recipient.eml", {Difference::Fault, "librnp finds no key for a hidden recipient"}},
};

// Passphrases of a folder's secret keys; the other folders' keys are unprotected.
const std::map<std::string, std::vector<std::string>> kPassphrases = {
    {"gmime", {"no.secret"}}, {"memoryhole", {"_winston_", "_julia_", "_obrian_"}}, {"thunderbird", {"x"}}};

// GnuPG's outcome.
Outcome expectedOutcome(const CorpusMail& mail) {
    return {mail.decrypt == "yes", testsupport::expectedSignatures(mail.sigs)};
}

// PGP's log as entries: each is a stamp with "Good Signature" or "Bad Signature", and indented
// lines of which the second names the signer or "(Unknown, KeyID=0x...)".
std::vector<std::vector<std::string>> logEntries(const std::string& log) {
    std::vector<std::vector<std::string>> entries;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::string text = line.size() > 20 ? line.substr(20) : "";
        if (!line.starts_with(" ")) entries.emplace_back();
        if (!entries.empty()) entries.back().push_back(text);
    }
    return entries;
}

std::string describe(const Outcome& outcome) {
    std::string text = outcome.decrypted ? "decrypted" : "not decrypted";
    for (const std::string& signature : outcome.signatures) text += ", " + signature;
    return text;
}

class CorpusInterop : public ::testing::TestWithParam<CorpusMail> {
protected:
    std::string folderOfMail() const { return GetParam().file.substr(0, GetParam().file.find('/')); }

    // The folder's keys, imported as a user would.
    void importKeys() {
        std::vector<std::string> args = {"--homedir", m_ring.path().string(), "keys", "import"};
        for (const auto& key : fs::directory_iterator(Corpus::folder() / folderOfMail() / "keys")) {
            args.push_back(key.path().string());
        }
        const test::CliRun imported = test::b2host(args);
        ASSERT_EQ(imported.status, 0) << imported.err;
    }

    // b2host in batch on the mail, once per passphrase of the folder until one decrypts.
    Outcome readThrough(const std::string& command) {
        const auto found = kPassphrases.find(folderOfMail());
        const std::vector<std::string> passphrases = found != kPassphrases.end() ? found->second
                                                                                 : std::vector<std::string>{""};
        Outcome outcome;
        for (const std::string& passphrase : passphrases) {
            outcome = runOnce(command, passphrase);
            if (outcome.decrypted) break;
        }
        return outcome;
    }

private:
    Outcome runOnce(const std::string& command, const std::string& passphrase) {
        const fs::path out = m_work.path() / "out", log = m_work.path() / "log", pass = m_work.path() / "passphrase";
        fs::remove(out);
        fs::remove(log);
        std::vector<std::string> args = {"--batch", "--homedir", m_ring.path().string(), "--log", log.string()};
        if (!passphrase.empty()) {
            std::ofstream(pass) << passphrase << "\n";
            args.insert(args.end(), {"--passphrase-file", pass.string()});
        }
        args.insert(args.end(), {command, "--in", (Corpus::folder() / GetParam().file).string(), "--out", out.string()});
        const test::CliRun run = test::b2host(args);
        EXPECT_NE(run.status, 2) << run.err;
        std::ifstream written(out, std::ios::binary), logged(log, std::ios::binary);
        std::stringstream text, logText;
        text << written.rdbuf();
        logText << logged.rdbuf();
        Outcome outcome;
        if (command == "decrypt-mime") {
            outcome.decrypted = run.status == 0 && text.str().find("-----BEGIN PGP MESSAGE-----") == std::string::npos;
            outcome.signatures = testsupport::reportedSignatures(text.str());
        } else {
            outcome.decrypted = run.status == 0;
            outcome.signatures = testsupport::loggedSignatures(logEntries(logText.str()));
        }
        return outcome;
    }

    TempFolder m_ring, m_work;
};

TEST_P(CorpusInterop, ReadsAsGnupgReadsItOrDiffersAsTheTableSays) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    const CorpusMail& mail = GetParam();
    importKeys();
    const Outcome expected = expectedOutcome(mail);
    // A PGP/MIME mail is read by decrypt-mime; an armoured one by decrypt-inline, after which
    // decrypt-mime has nothing to do.
    const Outcome got = mail.kind == "inline" ? readThrough("decrypt-inline") : readThrough("decrypt-mime");
    if (mail.kind == "inline") {
        EXPECT_FALSE(readThrough("decrypt-mime").decrypted);
    }
    const bool decryptAgrees = mail.decrypt == "n/a" || got.decrypted == expected.decrypted;
    const bool agrees = decryptAgrees && got.signatures == expected.signatures;
    const auto known = kDifferences.find(mail.file);
    if (known == kDifferences.end()) {
        EXPECT_TRUE(agrees) << mail.file << "\n  GnuPG:  " << describe(expected) << "\n  TAVIK: " << describe(got);
        RecordProperty("outcome", "agree");
        return;
    }
    EXPECT_FALSE(agrees) << mail.file << " now reads as GnuPG reads it: take it out of the table";
    const bool fault = known->second.difference == Difference::Fault;
    RecordProperty("outcome", fault ? "fault" : "differs by design");
    std::cout << (fault ? "known fault: " : "differs by design: ") << known->second.why << "\n  GnuPG:  "
              << describe(expected) << "\n  TAVIK: " << describe(got) << "\n";
}

std::string testName(const ::testing::TestParamInfo<CorpusMail>& info) {
    std::string name = info.param.file;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Mails, CorpusInterop, ::testing::ValuesIn(testsupport::expectedMails(Corpus::folder())),
                         testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusInterop);

}  // namespace
}  // namespace b2host
