// The host with the plug-in's own frame whose worker runs a scripted engine (the Tavik.dll of
// the scripted folder), its main window's menu made, ISO-2022-JP calls recorded.
#pragma once

#include <string>

#include "HostFixture.h"
#include "Iso2022JpCalls.h"
#include "ScriptedEngine.h"

namespace b2host::test {

class ScriptedHost {
public:
    explicit ScriptedHost(bool japanese = false) : m_fixture(japanese, &Iso2022JpCalls::install, SCRIPTED_PLUGIN_DIR) {
        const HMODULE plugin = ::LoadLibraryA("Tavik.dll");
        using UseScripted = ScriptedEngine* (*)();
        m_engine = reinterpret_cast<UseScripted>(::GetProcAddress(plugin, "TavikTestScriptedEngine"))();
        ::FreeLibrary(plugin);
        MainWindow& main = host().mainWindow();
        m_fixture.plugIn().menuInit(main.handle(), main.menu(), BKC_MENU_MAIN);
    }

    Host& host() { return m_fixture.host(); }
    ScriptedEngine& engine() { return *m_engine; }
    std::string caption(UINT id) { return m_fixture.plugIn().text(id); }
    std::string statusLines() const { return m_fixture.statusLines(); }

private:
    HostFixture m_fixture;
    ScriptedEngine* m_engine = nullptr;
};

}  // namespace b2host::test
