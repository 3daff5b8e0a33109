// Alice reading mail through the host.
#include "Reader.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "MailJobCommand.h"
#include "mail/BkMail.h"

namespace reading::test {

namespace {

constexpr char kLogFile[] = "pgp.log";
// A log entry starts with its stamp, "2026-12-18 10:36:26 "; its further lines are indented.
constexpr std::size_t kStampWidth = 20;

std::string goodReport(const std::string& signer, const std::string& utc, const std::string& local, bool japanese) {
    if (japanese) {
        return "このメールはPGP/MIME署名されています。\r\n" + signer + "からの正しい署名です。\r\n\r\n署名は " + utc + " (" +
               local + ") に作成されました。\r\n";
    }
    return "This mail is signed in PGP MIME format.\r\nGood signature from user " + signer +
           ".\r\n\r\nSignature made  " + utc + " (" + local + ").\r\n";
}

// strftime returns the length it wrote, which becomes the string's length. A result too long for
// the buffer gives 0 and so an empty string.
std::string formatted(const char* format, const std::tm& time) {
    char text[64];
    return std::string(text, std::strftime(text, sizeof text, format, &time));
}

// The body starts after the first empty line, four characters past the match. Without one, the
// body is empty.
std::string bodyOf(const BkMail& part) {
    const std::string text = part.ToString();
    const auto body = text.find("\r\n\r\n");
    return body == std::string::npos ? "" : text.substr(body + 4);
}

}  // namespace

// The dialogs are shared with the session, so a test can script answers after the session has been
// set up.
Reader::Reader(const std::filesystem::path& ring, bool japanese)
    : m_dialogs(std::make_shared<pgpsdk::ScriptedDialogs>()) {
    UseTokyoTime();
    b2host::SessionSettings settings;
    settings.japanese = japanese;
    settings.keyRingFolder = ring;
    settings.logFile = (m_folder.path() / kLogFile).string();
    settings.dialogs = m_dialogs;
    m_session = std::make_unique<b2host::HostSession>(settings, m_status);
}

Reader::~Reader() = default;

// The command must be one that find knows, as its result is dereferenced at once.
std::optional<std::string> Reader::run(const char* command, const std::string& mail) {
    return b2host::MailJobCommand::runJob(*m_session, *b2host::MailJobCommand::find(command), mail, m_status);
}

std::optional<std::string> Reader::decryptMime(const std::string& mail) {
    return run("decrypt-mime", mail);
}

std::optional<std::string> Reader::decryptInline(const std::string& mail) {
    return run("decrypt-inline", mail);
}

std::vector<pgpsdk::AskedDialog> Reader::passphraseDialogs() const {
    std::vector<pgpsdk::AskedDialog> dialogs = m_dialogs->asked();
    std::erase_if(dialogs, [](const pgpsdk::AskedDialog& d) { return d.kind != pgpsdk::DialogKind::Passphrase; });
    return dialogs;
}

std::vector<std::vector<std::string>> Reader::log() const {
    return LogEntriesIn(m_folder.path() / kLogFile);
}

// "2026-12-18 10:36:26 Good Signature" opens an entry with "Good Signature", and each indented
// line after it adds its text from column 20 on. A file that does not exist gives no entries.
std::vector<std::vector<std::string>> LogEntriesIn(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::vector<std::string>> entries;
    for (std::string line; std::getline(file, line);) {
        if (line.size() < kStampWidth) continue;
        if (line[0] != ' ') entries.emplace_back();
        // An indented line before the first stamped one has no entry to join and is dropped.
        if (!entries.empty()) entries.back().push_back(line.substr(kStampWidth));
    }
    return entries;
}

// POSIX counts offsets westwards, so JST-9 is nine hours ahead of UTC. The setting holds for the
// whole process.
void UseTokyoTime() {
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
}

// Embedded mails are read as the plug-in reads them, as mails of their own.
std::optional<std::string> ReportIn(const std::string& mail) {
    BkMail root;
    root.Parse(mail, "");
    for (auto it = root.FindParts("", "", BkMail::WalkAll); it != root.FoundPartsEnd(); ++it) {
        const BkMail& part = **it;
        // Both fields must match to the letter. A part made by TextEntity is in us-ascii and is
        // never taken for a report.
        if (part.GetHeader("Content-Type") == "text/plain; charset=\"UTF-8\"" &&
            part.GetHeader("Content-Transfer-Encoding") == "8bit") {
            return bodyOf(part);
        }
        // The first report in walking order wins. An embedded mail without one does not end the
        // search.
        if (part.IsContentType("message", "rfc822")) {
            if (auto report = ReportIn(bodyOf(part))) return report;
        }
    }
    return std::nullopt;
}

std::string GoodReport(const std::string& signer, const std::string& warning, const std::string& day) {
    return goodReport(signer, day + " 12:00:00 GMT", day + " 21:00:00 JST", false) +
           (warning.empty() ? "" : warning + "\r\n");
}

// The local zone's name and hour come from the process's time zone, so UseTokyoTime must have run
// first; constructing a Reader does that. Noon UTC then shows as 21:00:00 JST.
std::string GoodReportAt(const std::string& signer, std::time_t made, bool japanese) {
    std::tm utc{}, local{};
    ::gmtime_r(&made, &utc);
    ::localtime_r(&made, &local);
    return goodReport(signer, formatted("%Y/%m/%d %H:%M:%S GMT", utc), formatted("%Y/%m/%d %H:%M:%S %Z", local),
                      japanese);
}

// Replaces the first line and keeps the rest from its line break on. The report must hold a line
// break, or substr throws.
std::string OfPart(const std::string& report, const std::string& type) {
    return "Only part of this mail is signed in PGP MIME format: the " + type +
           " part just above this report. The rest of the mail is not covered by this signature." +
           report.substr(report.find("\r\n"));
}

// The leading line break follows the one that ends the report, which leaves an empty line between
// them.
std::string Footer() {
    return std::string("\r\n-- \r\nTAVIK version 0.01.2\r\n") + TAVIK_WEB_ADDRESS + "\r\n";
}

}  // namespace reading::test
