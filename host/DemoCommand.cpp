// The self-contained demo.
#include "DemoCommand.h"

#include <fstream>
#include <ostream>

#include "HostSession.h"
#include "MailJobCommand.h"
#include "TempFolder.h"
#include "TreeCommand.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyRing.h"

namespace b2host {

namespace {

constexpr char kSender[] = "Alice Demo <alice@demo.invalid>";
constexpr char kRecipient[] = "Bob Demo <bob@demo.invalid>";

// A passphrase for this run only, never shown: the demo's keys live as long as its key ring.
pgpsdk::Passphrase throwAwayPassphrase() {
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[16] = {};
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (!random) throw std::runtime_error("cannot read /dev/urandom");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    pgpsdk::Passphrase passphrase(text);
    std::fill(text.begin(), text.end(), '\0');
    return passphrase;
}

std::string demoMail() {
    return std::string("From: ") + kSender + "\r\nTo: " + kRecipient +
           "\r\nSubject: TAVIK demo\r\nMIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
           "Hello Bob,\r\n\r\nthis mail was signed and encrypted by the TAVIK plug-in in b2host.\r\n\r\nAlice\r\n";
}

void indented(std::ostream& out, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out << "    " << (line.ends_with('\r') ? line.substr(0, line.size() - 1) : line) << '\n';
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

int notYet(std::ostream& out, int step, const char* what) {
    out << "\nDemo incomplete: step " << step << " (" << what
        << ") is the plug-in's, and it could not do it yet; the steps before it ran as shown.\n";
    return 0;
}

}  // namespace

int DemoCommand::run(const HostOptions& options, CommandIo& io) {
    CommandOptions::parse(options.arguments, {});
    std::ostream& out = io.out;
    const TempFolder keyRing;
    out << "1. A throw-away key ring: " << keyRing.path().string() << '\n';

    pgpsdk::GivenAnswers answers;
    answers.passphrase = throwAwayPassphrase();
    pgpsdk::KeyRing ring(keyRing.path());
    for (const char* person : {kSender, kRecipient}) {
        const pgpsdk::KeyListing key = ring.generate(pgpsdk::KeyAlgorithm::Curve25519, person, *answers.passphrase);
        out << "2. Made a key pair for " << person << ": " << key.keyId << '\n';
    }

    SessionSettings settings;
    settings.japanese = options.japanese;
    settings.keyRingFolder = keyRing.path();
    settings.logFile = options.logFile;
    settings.dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(answers));
    HostSession session(settings, io.err);
    const std::string mail = demoMail();
    out << "3. Composed a mail from Alice to Bob:\n";
    indented(out, mail);

    out << "4. \"Sign And Encrypt\" in the composer, as PGP/MIME:\n";
    const auto encrypted = MailJobCommand::runJob(session, *MailJobCommand::find("sign-encrypt"), mail, io.err);
    if (!encrypted) return notYet(out, 4, "sign and encrypt");
    indented(out, TreeCommand::treeOf(*encrypted));

    out << "5. \"Decrypt And Verify (PGP/MIME Only)\" in the main window, as Bob:\n";
    const auto decrypted = MailJobCommand::runJob(session, *MailJobCommand::find("decrypt-mime"), *encrypted, io.err);
    if (!decrypted) return notYet(out, 5, "decrypt and verify");
    indented(out, *decrypted);
    out << "\nDemo complete: the mail was signed, encrypted, decrypted and verified.\n";
    return 0;
}

}  // namespace b2host
