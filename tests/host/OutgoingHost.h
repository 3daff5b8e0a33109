// The real host and plug-in with the test keys, for the tests of the composer's PGP commands, and
// what those tests read from a result: the PGP/MIME boundary, the armoured blocks, and the mail as
// the plug-in should have written it around them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "HostFixture.h"
#include "TestKeys.h"
#include "pgpsdk/BatchDialogs.h"

namespace b2host::test {

// The keys most tests use: Ed25519 with Cv25519.
inline const testsupport::TestKeys& curveKeys() {
    return testsupport::TestKeys::of(testsupport::KeyKind::Curve25519);
}

// The composer commands, by the string ids of their captions.
enum class Job : UINT { Encrypt = 40, Sign = 41, SignAndEncrypt = 42 };

class OutgoingHost {
public:
    explicit OutgoingHost(const testsupport::TestKeys& keys, bool japanese = false) : m_fixture(japanese) {
        pgpsdk::setKeyRingFolder(keys.keyRing());
        answerInBatch(keys.person("alice").passphrase);
    }

    // Dialogs that accept every candidate and answer every passphrase dialog with passphrase;
    // inlineForm unticks the "PGP/MIME_RFC2015" box.
    void answerInBatch(const std::string& passphrase, bool inlineForm = false) {
        pgpsdk::GivenAnswers given;
        given.passphrase = pgpsdk::Passphrase(passphrase);
        given.inlineText = inlineForm;
        answerWith(std::make_shared<pgpsdk::BatchDialogs>(std::move(given)));
    }
    void answerWith(std::shared_ptr<pgpsdk::DialogProvider> dialogs) { pgpsdk::setDialogProvider(std::move(dialogs)); }

    struct Outcome {
        Host::CommandResult result;
        std::string source;  // the composer's message afterwards
        bool enabled;        // the composer's window afterwards
    };
    // Opens a composer on the draft and runs the command in it.
    Outcome run(const std::string& draft, Job job) {
        ComposerWindow& composer = host().openComposer(draft);
        const Host::CommandResult result =
            host().runMenuItem(composer, m_fixture.plugIn().text(static_cast<UINT>(job)));
        Outcome outcome{result, composer.message().sourceCopy(), ::IsWindowEnabled(composer.handle()) != FALSE};
        host().closeComposer(composer);
        return outcome;
    }

    Host& host() { return m_fixture.host(); }
    std::string statusLines() const { return m_fixture.statusLines(); }

private:
    HostFixture m_fixture;
};

// The value of the first boundary parameter of a mail; "" when it has none.
inline std::string boundaryOf(const std::string& mail) {
    const std::string parameter = "boundary=\"";
    const auto from = mail.find(parameter);
    if (from == std::string::npos) return "";
    const auto start = from + parameter.size();
    return mail.substr(start, mail.find('"', start) - start);
}

// The armoured block of a kind ("MESSAGE", "SIGNATURE") with the line break after its end line;
// "" when there is none.
inline std::string armourOf(const std::string& text, const std::string& kind) {
    const std::string begin = "-----BEGIN PGP " + kind + "-----\r\n", end = "-----END PGP " + kind + "-----\r\n";
    const auto from = text.find(begin);
    const auto to = from == std::string::npos ? from : text.find(end, from);
    return to == std::string::npos ? "" : text.substr(from, to + end.size() - from);
}

// The header block of a draft as a PGP/MIME result keeps it: Content-Type and
// Content-Transfer-Encoding replaced where they stand, or appended when missing.
inline std::string resultHeader(const std::string& draft, const std::string& contentType) {
    std::istringstream lines(draft.substr(0, draft.find("\r\n\r\n") + 2));
    std::string header, line;
    bool typeSet = false, encodingSet = false;
    while (std::getline(lines, line)) {
        if (line.starts_with("Content-Type:")) {
            line = "Content-Type: " + contentType + "\r";
            typeSet = true;
        } else if (line.starts_with("Content-Transfer-Encoding:")) {
            line = "Content-Transfer-Encoding: 7bit\r";
            encodingSet = true;
        }
        header += line + "\n";
    }
    if (!typeSet) header += "Content-Type: " + contentType + "\r\n";
    if (!encodingSet) header += "Content-Transfer-Encoding: 7bit\r\n";
    return header;
}

// The whole result of Encrypt and SignAndEncrypt in PGP/MIME form.
inline std::string encryptedMail(const std::string& draft, const std::string& boundary, const std::string& armour) {
    return resultHeader(draft, "multipart/encrypted;\r\n boundary=\"" + boundary +
                                   "\";\r\n protocol=\"application/pgp-encrypted\"") +
           "\r\n--" + boundary +
           "\r\nContent-Type: application/pgp-encrypted\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
           "Version: 1\r\n\r\n--" +
           boundary + "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + armour +
           "\r\n--" + boundary + "--\r\n";
}

// The whole result of Sign in PGP/MIME form.
inline std::string signedMail(const std::string& draft, const std::string& boundary, const std::string& micalg,
                              const std::string& entity, const std::string& signature) {
    return resultHeader(draft, "multipart/signed;\r\n boundary=\"" + boundary +
                                   "\";\r\n protocol=\"application/pgp-signature\"; micalg=pgp-" + micalg) +
           "\r\n--" + boundary + "\r\n" + entity + "\r\n--" + boundary +
           "\r\nContent-Type: application/pgp-signature\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" + signature +
           "\r\n--" + boundary + "--\r\n";
}

// The parts of a multipart result as its delimiters cut it: what stands between "--boundary" CR LF
// and the CR LF before the next delimiter.
inline std::vector<std::string> partsOf(const std::string& mail, const std::string& boundary) {
    std::vector<std::string> parts;
    const std::string delimiter = "\r\n--" + boundary;
    for (auto at = mail.find(delimiter); at != std::string::npos;) {
        const auto start = at + delimiter.size();
        if (mail.compare(start, 2, "--") == 0) break;
        const auto next = mail.find(delimiter, start);
        if (next == std::string::npos) break;
        parts.push_back(mail.substr(start + 2, next - start - 2));
        at = next;
    }
    return parts;
}

// The hash number of a good signature in gpg's status (VALIDSIG), -1 without one.
inline int signatureHash(const std::string& status) {
    const auto at = status.find("[GNUPG:] VALIDSIG ");
    if (at == std::string::npos) return -1;
    std::istringstream fields(status.substr(at));
    std::string field;
    for (int i = 0; i < 10; ++i) fields >> field;  // the tenth: the hash algorithm
    return std::stoi(field);
}

}  // namespace b2host::test
