// The self-contained demo.
#include "DemoCommand.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>

#include "HostSession.h"
#include "MailJobCommand.h"
#include "TempFolder.h"
#include "UsageError.h"
#include "mail/BkMail.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyRing.h"

namespace b2host {

namespace {

constexpr char kSender[] = "Alice Demo <alice@demo.invalid>";
constexpr char kRecipient[] = "Bob Demo <bob@demo.invalid>";
constexpr char kContentFields[] =
    "Content-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n";
// It tells what is to happen to it, which stays true at every step.
constexpr char kBody[] =
    "Hello Bob,\r\n\r\nthis mail is written in b2host, to be signed with my key and encrypted to yours by the TAVIK "
    "plug-in.\r\n\r\nAlice\r\n";
// The string of the plug-in's table that a good signature's report holds.
constexpr UINT kGoodSignatureText = 2;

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

// What Alice encrypts and signs, and what Bob must read: the mail's content fields and body.
std::string entity() {
    return std::string(kContentFields) + "\r\n" + kBody;
}

std::string composedMail() {
    return std::string("From: ") + kSender + "\r\nTo: " + kRecipient + "\r\nSubject: TAVIK demo\r\nMIME-Version: 1.0\r\n" +
           entity();
}

// The mail's lines indented under their step, without their CRs. The report part of a decrypted
// mail is UTF-8 and the rest of the demo's mails ASCII, so the bytes go to the terminal as they are.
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

// The steps in order, each shown once under its number; the one that fails is named.
class Steps {
public:
    explicit Steps(std::ostream& out) : m_out(out) {}

    // Starts the next step, named for when it fails.
    void begin(const char* name) {
        ++m_number;
        m_name = name;
    }
    // The step worked: its line.
    std::ostream& done() { return m_out << m_number << ". "; }

    int number() const { return m_number; }
    const char* name() const { return m_name; }

private:
    std::ostream& m_out;
    int m_number = 0;
    const char* m_name = "";
};

// The job's result, or why there is none as the step's failure.
std::string jobResult(HostSession& session, const char* command, const std::string& mail) {
    std::string whyNot;
    auto result = MailJobCommand::runJob(session, *MailJobCommand::find(command), mail, whyNot);
    if (!result) throw std::runtime_error(whyNot);
    return std::move(*result);
}

// What Bob reads is what Alice wrote, followed by the report of a good signature by her.
void checkRead(const HostSession& session, const std::string& read) {
    BkMail mail;
    mail.Parse(read, "");
    const BkMail* content = mail.FirstPart();
    if (content == nullptr || content->ToString() != entity()) {
        throw std::runtime_error("the decrypted part is not the mail as composed");
    }
    std::string good = session.toUtf8(session.plugIn().text(kGoodSignatureText));
    const auto signer = good.find("%s");
    if (signer == std::string::npos) throw std::runtime_error("the plug-in has no text for a good signature");
    good.replace(signer, 2, kSender);
    const BkMail* report = content->NextPart();
    if (report == nullptr || report->ToString().find(good) == std::string::npos) {
        throw std::runtime_error(std::string("the report does not tell of a good signature by ") + kSender);
    }
}

// Every step, on a key ring that goes when this returns or throws; the key ring's folder.
std::filesystem::path runSteps(const HostOptions& options, CommandIo& io, Steps& steps) {
    std::ostream& out = io.out;
    steps.begin("make a throw-away key ring");
    pgpsdk::GivenAnswers answers;
    answers.passphrase = throwAwayPassphrase();
    const TempFolder keyRing;
    steps.done() << "A throw-away key ring: " << keyRing.path().string() << '\n';

    pgpsdk::KeyRing ring(keyRing.path());
    const std::pair<const char*, const char*> people[] = {{kSender, "make Alice's key pair"},
                                                          {kRecipient, "make Bob's key pair"}};
    for (const auto& [person, step] : people) {
        steps.begin(step);
        const pgpsdk::KeyListing key = ring.generate(pgpsdk::KeyAlgorithm::Curve25519, person, *answers.passphrase);
        steps.done() << "Made a key pair for " << person << ": " << key.keyId << '\n';
    }

    steps.begin("load the plug-in into b2host");
    SessionSettings settings;
    settings.japanese = options.japanese;
    settings.keyRingFolder = keyRing.path();
    settings.logFile = options.logFile;
    settings.dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(answers));
    HostSession session(settings, io.err);
    const PlugIn::Info info = session.plugIn().info();
    steps.done() << "Loaded the plug-in into b2host: " << session.toUtf8(info.name) << ' '
                 << session.toUtf8(info.version) << '\n';

    steps.begin("compose a mail");
    const std::string mail = composedMail();
    steps.done() << "Composed a mail from Alice to Bob:\n";
    indented(out, mail);

    steps.begin("sign and encrypt it in the composer");
    const std::string sent = jobResult(session, "sign-encrypt", mail);
    steps.done() << "\"Sign And Encrypt\" in the composer, as PGP/MIME; the mail as it goes to Bob:\n";
    indented(out, sent);

    steps.begin("decrypt and verify it as Bob");
    const std::string read = jobResult(session, "decrypt-mime", sent);
    checkRead(session, read);
    steps.done() << "\"Decrypt And Verify (PGP/MIME Only)\" in the main window, as Bob; the mail he reads, with"
                    " the report:\n";
    indented(out, read);
    return keyRing.path();
}

}  // namespace

int DemoCommand::run(const HostOptions& options, CommandIo& io) {
    if (options.homedir) throw UsageError("demo makes a throw-away key ring of its own and takes no --homedir");
    CommandOptions::parse(options.arguments, {});
    Steps steps(io.out);
    std::filesystem::path keyRing;
    try {
        keyRing = runSteps(options, io, steps);
    } catch (const std::exception& e) {
        io.out << std::flush;
        io.err << "b2host: demo step " << steps.number() << " (" << steps.name() << ") failed: " << e.what() << '\n';
        return 1;
    }
    if (std::error_code ignored; std::filesystem::exists(keyRing, ignored)) {
        io.err << "b2host: the demo's key ring " << keyRing.string() << " could not be removed\n";
        return 1;
    }
    io.out << "\nDemo complete: Bob read Alice's mail as she wrote it, with a good signature by her; the key ring is"
              " removed.\n";
    return 0;
}

}  // namespace b2host
