// Setting up one run of the host.
#include "HostSession.h"

#include <cstdlib>

#include "UsageError.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyText.h"
#include "pgpsdk/PassphraseSource.h"
#include "pgpsdk/SdkSettings.h"
#include "pgpsdk/TerminalDialogs.h"
#include "win32/Settings.h"

namespace b2host {

namespace {

std::filesystem::path defaultKeyRingFolder() {
    if (const char* gnupgHome = std::getenv("GNUPGHOME"); gnupgHome && *gnupgHome) return gnupgHome;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "") / ".gnupg";
}

pgpsdk::GivenAnswers givenAnswers(const HostOptions& options, bool inlineText) {
    pgpsdk::GivenAnswers given;
    given.inlineText = inlineText;
    try {
        if (options.passphraseFile) given.passphrase = pgpsdk::readPassphraseFile(*options.passphraseFile);
        if (options.passphraseFd) given.passphrase = pgpsdk::readPassphraseFd(*options.passphraseFd);
    } catch (const pgpsdk::PassphraseSourceError& e) {
        throw UsageError(e.what());
    }
    return given;
}

// pinentry-tty asks on the terminal without a screen library; without it the dialogs ask with
// an echo-off prompt.
std::filesystem::path pinentry() {
    const std::filesystem::path tty = "/usr/bin/pinentry-tty";
    std::error_code ignored;
    return std::filesystem::exists(tty, ignored) ? tty : std::filesystem::path();
}

}  // namespace

SessionSettings SessionSettings::fromOptions(const HostOptions& options, bool inlineText) {
    SessionSettings settings;
    settings.japanese = options.japanese;
    settings.keyRingFolder = keyRingFolderOf(options);
    settings.logFile = options.logFile;
    pgpsdk::GivenAnswers given = givenAnswers(options, inlineText);
    if (options.batch) {
        settings.dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(given));
    } else {
        pgpsdk::TerminalSettings terminal;
        terminal.pinentry = pinentry();
        terminal.given = std::move(given);
        settings.dialogs = std::make_shared<pgpsdk::TerminalDialogs>(std::move(terminal));
    }
    return settings;
}

std::filesystem::path SessionSettings::keyRingFolderOf(const HostOptions& options) {
    return options.homedir ? std::filesystem::path(*options.homedir) : defaultKeyRingFolder();
}

HostSession::HostSession(const SessionSettings& settings, std::ostream& status) {
    win32::setUserLanguage(settings.japanese ? 0x411 : 0x409);
    win32::setAnsiCodePage(settings.japanese ? 932 : 1252);
    pgpsdk::setKeyRingFolder(settings.keyRingFolder);
    pgpsdk::setDialogProvider(settings.dialogs);
    m_host = std::make_unique<Host>([&status, lock = m_statusLock](const std::string& text) {
        const std::lock_guard guard(*lock);
        status << text << '\n' << std::flush;
    });
    try {
        m_host->loadPlugIn(settings.logFile);
    } catch (...) {
        // No destructor runs for a session that was never made: its dialogs, which may hold a
        // passphrase, must not stay with the SDK layer.
        pgpsdk::setDialogProvider(nullptr);
        throw;
    }
    // Set once the session stands, so that a failed start leaves no sink on a stream it forgets.
    pgpsdk::setReportSink([&status, lock = m_statusLock, count = m_reportedLines](const std::string& line) {
        const std::lock_guard guard(*lock);
        status << "b2host: " << pgpsdk::printable(line) << '\n' << std::flush;
        ++*count;
    });
}

HostSession::~HostSession() {
    m_host.reset();
    pgpsdk::setReportSink(nullptr);
    pgpsdk::setDialogProvider(nullptr);
}

std::string HostSession::toUtf8(const std::string& ansi) const {
    return m_host->converters().convert(ansi, "UTF-8", true).value_or(ansi);
}

}  // namespace b2host
