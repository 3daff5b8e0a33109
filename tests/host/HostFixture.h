// A real host with the real plug-in, made as b2host makes it, for tests: the language and code
// page set, a throw-away key ring, dialogs that never prompt. A test may change the host's export
// table before the plug-in binds it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "Host.h"
#include "HostExports.h"
#include "TempFolder.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/SdkSettings.h"
#include "win32/Settings.h"

namespace b2host::test {

class HostFixture {
public:
    using ExportsEditor = std::function<void(std::vector<win32::HostExport>&)>;

    // pluginFolder: where the plug-in is loaded from; empty for the build's plug-in folder.
    explicit HostFixture(bool japanese = false, const ExportsEditor& editExports = {},
                         const std::filesystem::path& pluginFolder = {})
        : m_defaultFolder(win32::libraryFolder()) {
        if (!pluginFolder.empty()) win32::setLibraryFolder(pluginFolder);
        win32::setUserLanguage(japanese ? 0x411 : 0x409);
        win32::setAnsiCodePage(japanese ? 932 : 1252);
        pgpsdk::setKeyRingFolder(m_keyRing.path());
        pgpsdk::setDialogProvider(std::make_shared<pgpsdk::BatchDialogs>(pgpsdk::GivenAnswers{}));
        m_host = std::make_unique<Host>([this](const std::string& text) { m_status << text << '\n'; });
        if (editExports) {
            auto exports = HostExports::table();
            editExports(exports);
            win32::setHostExports(exports);
        }
        m_host->loadPlugIn(std::nullopt);
    }
    ~HostFixture() {
        m_host.reset();
        pgpsdk::setDialogProvider(nullptr);
        win32::setLibraryFolder(m_defaultFolder);
    }

    Host& host() { return *m_host; }
    const PlugIn& plugIn() { return *m_host->plugIn(); }
    std::string statusLines() const { return m_status.str(); }

    // A host function as the plug-in finds it.
    template <class F>
    static F hostFunction(const char* name) {
        return reinterpret_cast<F>(::GetProcAddress(::GetModuleHandleA(nullptr), name));
    }

private:
    std::filesystem::path m_defaultFolder;
    TempFolder m_keyRing;
    std::ostringstream m_status;
    std::unique_ptr<Host> m_host;
};

}  // namespace b2host::test
