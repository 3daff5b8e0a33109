// The headless B2 host: windows, commands and the wait for a job's end.
#include "Host.h"

#include <atomic>
#include <utility>

#include "HostExports.h"
#include "MimeDocument.h"
#include "win32/ThreadIdle.h"

namespace b2host {

namespace {

// Connects the windows, the registered commands and the plug-in. runMenuItem sends a menu id as
// WM_COMMAND, and runCommandCallback, reached from the window procedures, calls the callback
// registered for it. Meanwhile m_jobs collects what the callbacks, the enabling of windows and the
// status texts tell of the job; runMenuItem reads the outcome there once the worker is idle.
std::atomic<Host*> g_current{nullptr};

// The class of the plug-in's hidden window, which receives its jobs.
constexpr char kWorkerWindowClass[] = "TAVIKHIDECLASS";

// With code page 932 in force this gives CP932, the charset name the converters are made with.
std::string ansiCharset() { return "CP" + std::to_string(::GetACP()); }

}  // namespace

Host::Host(StatusPrinter printer) : m_converters(ansiCharset()), m_printer(std::move(printer)) {
    HostExports::install();
    g_current = this;
    m_main = std::make_unique<MainWindow>(*this);
}

Host::~Host() {
    // The plug-in's exit runs while the windows still exist and current() still finds this host;
    // both go afterwards.
    unloadPlugIn();
    {
        std::lock_guard lock(m_composersMutex);
        m_composers.clear();
    }
    m_main.reset();
    g_current = nullptr;
}

Host* Host::current() { return g_current; }

void Host::loadPlugIn(const std::optional<std::string>& logFile) {
    m_plugIn = std::make_unique<PlugIn>(logFile);
    m_plugIn->start();
    menuInit(*m_main);
    std::lock_guard lock(m_composersMutex);
    for (auto& [window, composer] : m_composers) menuInit(*composer);
}

void Host::unloadPlugIn() {
    if (!m_plugIn) return;
    m_plugIn->exit();
    m_plugIn.reset();
}

// Does nothing before loadPlugIn, so a composer opened earlier gets its entries when loadPlugIn
// goes through m_composers.
void Host::menuInit(HostWindow& window) {
    if (m_plugIn) m_plugIn->menuInit(window.handle(), window.menu(), window.target());
}

ComposerWindow& Host::openComposer(std::string source) {
    auto made = std::make_unique<ComposerWindow>(*this, m_converters, std::move(source));
    ComposerWindow& composer = *made;
    {
        std::lock_guard lock(m_composersMutex);
        m_composers.emplace(composer.handle(), std::move(made));
    }
    menuInit(composer);
    return composer;
}

void Host::closeComposer(ComposerWindow& composer) {
    // Declared before the lock and so destroyed after it: the composer is deleted with
    // m_composersMutex free again, and a composer() call made meanwhile does not block on it.
    std::unique_ptr<ComposerWindow> closing;
    std::lock_guard lock(m_composersMutex);
    const auto it = m_composers.find(composer.handle());
    if (it == m_composers.end()) return;
    closing = std::move(it->second);
    m_composers.erase(it);
}

ComposerWindow* Host::composer(HWND window) {
    std::lock_guard lock(m_composersMutex);
    const auto it = m_composers.find(window);
    return it == m_composers.end() ? nullptr : it->second.get();
}

Host::CommandResult Host::runMenuItem(HostWindow& window, std::string_view caption) {
    const UINT id = window.findMenuItem(caption);
    if (id == 0) return CommandResult::NoSuchItem;
    const HWND handle = window.handle();
    // The watch must start before the send: SendMessageA returns only when the command has been
    // handled, so the callback has already run by then.
    m_jobs.invoking(handle);
    ::SendMessageA(handle, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    switch (m_jobs.invoked()) {
    case JobWatch::Outcome::Refused:
        return CommandResult::Refused;
    case JobWatch::Outcome::NotStarted:
        return CommandResult::NotStarted;
    case JobWatch::Outcome::Started:
        break;
    }
    serveUntilWorkerIdle();
    return m_jobs.wroteBack() ? CommandResult::WroteBack : CommandResult::Failed;
}

// The job was posted to the plug-in's worker before the command returned, so the worker is idle
// again, waiting for messages with none queued, only once it has ended the job. What it sends
// this thread on the way (the re-encoding request, the write-back command, the enabling of the
// window) is served meanwhile.
void Host::serveUntilWorkerIdle() {
    const HWND worker = ::FindWindowExA(nullptr, nullptr, kWorkerWindowClass, nullptr);
    // Without a worker window thread stays 0, and there is nothing to wait for.
    const DWORD thread = worker ? ::GetWindowThreadProcessId(worker, nullptr) : 0;
    if (thread != 0) win32::waitForThreadIdle(thread, INFINITE);
}

void Host::runCommandCallback(HostWindow& window, UINT id, LPARAM parameter) {
    const auto command = m_commands.find(static_cast<int>(id));
    if (!command || command->target != window.target()) return;
    command->callback(window.handle(), parameter);
    // A command without a caption counts as the plug-in's write-back, reported once its callback
    // has returned; runMenuItem can then answer WroteBack.
    if (command->description.empty()) m_jobs.writeBackDone(window.handle());
}

void Host::enableChanged(HostWindow& window, bool enabled) { m_jobs.enableChanged(window.handle(), enabled); }

const char* Host::viewText() {
    // Keeps the returned characters alive after the return; each thread has its own string,
    // overwritten by its next call.
    thread_local std::string shown;
    if (auto text = m_store.viewOverride()) {
        shown = std::move(*text);
        return shown.c_str();
    }
    const char* id = m_store.currentId();
    MimeDocument::Text text;
    if (id) m_store.readDocument(id, [&](const MimeDocument& document) { text = document.text(); });
    shown = m_converters.toAnsiLossy(std::move(text.bytes), text.charset);
    return shown.c_str();
}

std::string Host::charsetOf(const char* mailId) const {
    const char* id = mailId ? mailId : m_store.currentId();
    std::string charset;
    if (id) m_store.readDocument(id, [&](const MimeDocument& document) { charset = document.charset(); });
    return charset;
}

std::string Host::statusText(HWND window) const {
    const auto it = m_status.find(window);
    return it == m_status.end() ? "" : it->second;
}

void Host::setStatusText(HWND window, std::string text) {
    m_jobs.statusShown(window);
    // The printer gets a UTF-8 copy, or the text's own bytes when the conversion gives no result.
    // This comes before the move below, which takes the text away.
    if (m_printer) m_printer(m_converters.convert(text, "UTF-8", true).value_or(text));
    m_status[window] = std::move(text);
}

}  // namespace b2host
