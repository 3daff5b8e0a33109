// Loading and calling the plug-in.
#include "PlugIn.h"

#include <stdexcept>

#include "UsageError.h"
#include "pgplog/PGPlogLibrary.h"

namespace b2host {

// When loading fails the constructor throws and the destructor does not run, so FreeLibrary is
// never called with a null module.
PlugIn::Library::Library(const char* name) : m_name(name), m_module(::LoadLibraryA(name)) {
    if (m_module == nullptr) throw std::runtime_error(std::string("the plug-in folder's ") + name + " could not be loaded");
}

PlugIn::Library::~Library() { ::FreeLibrary(m_module); }

PlugIn::LogLibrary::LogLibrary(const std::optional<std::string>& logFile) : m_library("PGPSC.DLL") {
    const auto setSink = m_library.function<PFN_SetPGPlogSink>("SetPGPlogSink");
    // Without a log file the sink is set to null rather than left as it was.
    if (!setSink(logFile ? logFile->c_str() : nullptr)) {
        throw UsageError("cannot open the log file " + logFile.value_or(""));
    }
}

// Members are initialised in the order the class declares them, whatever the order here: m_plugIn
// must be declared before the function pointers looked up in it. These pointers are valid only
// while the library stays loaded.
PlugIn::PlugIn(const std::optional<std::string>& logFile)
    : m_log(logFile),
      m_plugIn("Tavik.dll"),
      m_onPlugInInfo(m_plugIn.function<PFN_BKC_OnPlugInInfo>("BKC_OnPlugInInfo")),
      m_onStart(m_plugIn.function<PFN_BKC_OnStart>("BKC_OnStart")),
      m_onMenuInit(m_plugIn.function<PFN_BKC_OnMenuInit>("BKC_OnMenuInit")),
      m_onExit(m_plugIn.function<PFN_BKC_OnExit>("BKC_OnExit")) {}

PlugIn::~PlugIn() = default;

PlugIn::Info PlugIn::info() const {
    // Zeroed first, so a field the plug-in leaves alone reads as zero or null.
    BKPLUGININFO record{};
    m_onPlugInInfo(&record);
    return {record.name, record.vendor, record.version, record.description};
}

void PlugIn::start() const { m_onStart(); }
void PlugIn::menuInit(HWND window, HMENU menu, int type) const { m_onMenuInit(window, menu, type); }
void PlugIn::exit() const { m_onExit(); }

std::string PlugIn::text(UINT id) const {
    char buffer[512] = {};
    // LoadStringA cuts a longer text to 511 characters and returns 0 for an unknown id, which
    // gives an empty string.
    const int length = ::LoadStringA(m_plugIn.module(), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace b2host
