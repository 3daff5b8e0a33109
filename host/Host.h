// The headless B2: one window thread (the thread that makes the Host) with the main window and
// the composers, the mail store, the registered commands, the converters, and the plug-in.
// The host's BKA_ functions reach the one live Host through current().
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "CommandTable.h"
#include "ComposerWindow.h"
#include "JobWatch.h"
#include "MailStore.h"
#include "MainWindow.h"
#include "PlugIn.h"
#include "TextConverters.h"

namespace b2host {

class Host final {
public:
    // Status texts (BKA_SetMessageText) are handed to the printer as UTF-8, one at a time.
    using StatusPrinter = std::function<void(const std::string& utf8)>;

    // The user's language and code page must be set in the Win32 layer before.
    explicit Host(StatusPrinter printer = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The live host, or null.
    static Host* current();

    // Loads the log library and the plug-in, starts it and builds the main window's menu
    // (BKC_OnStart, BKC_OnMenuInit type 0). Throws std::runtime_error when it cannot be loaded.
    void loadPlugIn(const std::optional<std::string>& logFile);
    // BKC_OnExit, then unloads the plug-in and the log library.
    void unloadPlugIn();
    const PlugIn* plugIn() const { return m_plugIn.get(); }

    MainWindow& mainWindow() { return *m_main; }
    ComposerWindow& openComposer(std::string source);
    void closeComposer(ComposerWindow& composer);
    // The composer with that window, null for any other window; any thread.
    ComposerWindow* composer(HWND window);

    MailStore& store() { return m_store; }
    CommandTable& commands() { return m_commands; }
    const TextConverters& converters() const { return m_converters; }

    enum class CommandResult {
        NoSuchItem,  // no menu item has the caption
        NotStarted,  // the command ran but started no job
        Refused,     // a job was in flight
        Failed,      // the job ended without handing a result back
        WroteBack    // the job ended and its result was written into the host
    };
    // Invokes the menu item with this caption in the window and, when it starts a job, serves
    // what the plug-in's worker sends this thread until the job has ended.
    CommandResult runMenuItem(HostWindow& window, std::string_view caption);
    // Serves what the plug-in's worker sends this thread until the worker waits for its next job
    // with none queued; at once when the plug-in has no worker running.
    void serveUntilWorkerIdle();

    // The text of the message view: what the plug-in put there, else the current mail's text in
    // the ANSI code page. Valid until the next call on this thread.
    const char* viewText();
    std::string charsetOf(const char* mailId) const;

    // The window's last status text, in the ANSI code page.
    std::string statusText(HWND window) const;
    void setStatusText(HWND window, std::string text);

    // From the window procedures.
    void runCommandCallback(HostWindow& window, UINT id, LPARAM parameter);
    void enableChanged(HostWindow& window, bool enabled);

private:
    void menuInit(HostWindow& window);

    TextConverters m_converters;
    MailStore m_store;
    CommandTable m_commands;
    StatusPrinter m_printer;
    std::unique_ptr<MainWindow> m_main;
    mutable std::mutex m_composersMutex;
    std::map<HWND, std::unique_ptr<ComposerWindow>> m_composers;
    std::unique_ptr<PlugIn> m_plugIn;
    std::map<HWND, std::string> m_status;
    JobWatch m_jobs;
};

}  // namespace b2host
