// Alice reading mail: b2host's host with the real plug-in, her key ring folder, dialogs that a
// test scripts, and PGP's log in a file of its own. The time zone is Tokyo's, so that local times
// are known.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HostSession.h"
#include "TempFolder.h"
#include "pgpsdk/ScriptedDialogs.h"

namespace reading::test {

class Reader final {
public:
    explicit Reader(const std::filesystem::path& ring, bool japanese = false);
    ~Reader();

    pgpsdk::ScriptedDialogs& dialogs() { return *m_dialogs; }
    // The passphrase dialogs asked so far, in order.
    std::vector<pgpsdk::AskedDialog> passphraseDialogs() const;

    // Any of b2host's mail commands ("sign-encrypt" on a draft from Alice, say, which the
    // composer's dialogs then ask about): the text it wrote back, none when it wrote nothing.
    std::optional<std::string> run(const char* command, const std::string& mail);
    // "Decrypt And Verify (PGP/MIME Only)" on the mail: the message "TEMP" the job wrote, none
    // when it wrote nothing.
    std::optional<std::string> decryptMime(const std::string& mail);
    // "Decrypt And Verify (NOT PGP/MIME Only)": the text the message view then shows.
    std::optional<std::string> decryptInline(const std::string& mail);
    // PGP's log, one message to an entry, each message as its lines.
    std::vector<std::vector<std::string>> log() const;

private:
    b2host::TempFolder m_folder;
    std::shared_ptr<pgpsdk::ScriptedDialogs> m_dialogs;
    std::ostringstream m_status;
    std::unique_ptr<b2host::HostSession> m_session;
};

// The entries of a file of PGP's log, each message as its lines.
std::vector<std::vector<std::string>> LogEntriesIn(const std::filesystem::path& file);

// Local times are Tokyo's (JST, nine hours ahead of UTC, no summer time) from now on.
void UseTokyoTime();

// The body of the mail's report part (text/plain in UTF-8, 8bit); none when it has none.
std::optional<std::string> ReportIn(const std::string& mail);

// The report text as the plug-in writes it for a good signature by signer, before its footer.
// Every test signature is made at noon UTC (21:00 in Tokyo) on the day, as the report writes it.
std::string GoodReport(const std::string& signer, const std::string& warning = "",
                       const std::string& day = "2026/01/01");

// The report text for a good signature by signer made at a time of the plug-in's choosing (one
// it signed itself), in the user's language.
std::string GoodReportAt(const std::string& signer, std::time_t made, bool japanese = false);

// The report as it stands below a signed part of that media type that is not the whole mail:
// its first line names the part.
std::string OfPart(const std::string& report, const std::string& type = "text/plain");

// The warning that ends a report on a mail that also holds text like a report.
constexpr char kImitationWarning[] =
    "WARNING: Other text in this mail looks like a signature report. TAVIK did not write it: only the report "
    "directly below a signed part is a result of checking.";

// The footer that follows every report.
std::string Footer();

}  // namespace reading::test
