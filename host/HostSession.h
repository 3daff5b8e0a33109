// One run of the host for a command: the Win32 layer's language and code page, the SDK's key
// ring folder and dialogs, the Host with its main window, and the plug-in loaded and started.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "Host.h"
#include "HostOptions.h"
#include "pgpsdk/DialogProvider.h"

namespace b2host {

struct SessionSettings {
    bool japanese = false;
    std::filesystem::path keyRingFolder;
    std::optional<std::string> logFile;
    std::shared_ptr<pgpsdk::DialogProvider> dialogs;

    // From the command line: --homedir, else $GNUPGHOME, else ~/.gnupg; the batch or terminal
    // dialogs with the given passphrase and --inline. Throws UsageError when the passphrase
    // source cannot be read.
    static SessionSettings fromOptions(const HostOptions& options, bool inlineText);
    static std::filesystem::path keyRingFolderOf(const HostOptions& options);
};

class HostSession final {
public:
    // Status texts go to status (as UTF-8 lines), and so do the SDK layer's lines for the user
    // (why a job failed), each after "b2host: ". Throws std::runtime_error when the plug-in
    // cannot be loaded.
    HostSession(const SessionSettings& settings, std::ostream& status);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    Host& host() { return *m_host; }
    const PlugIn& plugIn() const { return *m_host->plugIn(); }
    // An ANSI code page text as UTF-8, for the terminal.
    std::string toUtf8(const std::string& ansi) const;
    // How many lines the SDK layer has reported so far: a job that failed with a line of its
    // own needs no second, general one.
    unsigned reportedLines() const { return m_reportedLines->load(); }

private:
    // Guards the status stream: the SDK's lines come from the worker thread.
    std::shared_ptr<std::mutex> m_statusLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::atomic<unsigned>> m_reportedLines = std::make_shared<std::atomic<unsigned>>(0);
    std::unique_ptr<Host> m_host;
};

}  // namespace b2host
