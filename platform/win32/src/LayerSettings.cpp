// The layer's settings, and the public setters of win32/Settings.h over them.
#include "LayerSettings.h"

#include <stdexcept>

#include "win32/Settings.h"

namespace win32 {

namespace {

// ../lib/b2 from the running executable: the install's plug-in folder, never the current directory.
std::filesystem::path defaultLibraryFolder() {
    // A failed read of the link is reported through the error code, so the caller gets an empty
    // path instead of an exception.
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // For an executable at /opt/app/bin/host the join gives /opt/app/bin/../lib/b2, which
    // normalises to /opt/app/lib/b2. This works on the text alone, so the folder need not exist.
    return (exe.parent_path() / ".." / "lib" / "b2").lexically_normal();
}

}  // namespace

LayerSettings& LayerSettings::instance() {
    // Never destroyed: threads that outlive main() may still read it.
    static LayerSettings* settings = new LayerSettings;
    return *settings;
}

LANGID LayerSettings::userLanguage() const {
    std::lock_guard lock(m_mutex);
    return m_language;
}

UINT LayerSettings::ansiCodePage() const {
    std::lock_guard lock(m_mutex);
    return m_codePage;
}

std::filesystem::path LayerSettings::libraryFolder() const {
    std::lock_guard lock(m_mutex);
    // While no folder is set, the default is worked out anew on each call, and it is empty when
    // the executable's path cannot be read.
    return m_libraryFolder ? *m_libraryFolder : defaultLibraryFolder();
}

// An empty optional means the name is not in the table, which differs from a name registered with
// a null address.
std::optional<FARPROC> LayerSettings::hostExport(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_hostExports.find(name);
    if (found == m_hostExports.end()) return std::nullopt;
    return found->second;
}

void LayerSettings::setUserLanguage(LANGID language) {
    // A refused value throws before anything is written, so the earlier language stays in force.
    if (language != 0x409 && language != 0x411) throw std::invalid_argument("user language must be 0x409 or 0x411");
    std::lock_guard lock(m_mutex);
    m_language = language;
}

void LayerSettings::setAnsiCodePage(UINT codePage) {
    if (codePage != 1252 && codePage != 932) throw std::invalid_argument("ANSI code page must be 1252 or 932");
    std::lock_guard lock(m_mutex);
    m_codePage = codePage;
}

void LayerSettings::setLibraryFolder(std::filesystem::path folder) {
    std::lock_guard lock(m_mutex);
    // An empty path is the way back to the default folder.
    if (folder.empty())
        m_libraryFolder.reset();
    else
        m_libraryFolder = std::move(folder);
}

// The new table replaces the old one whole, so names it lacks are no longer found.
void LayerSettings::setHostExports(std::map<std::string, FARPROC> exports) {
    std::lock_guard lock(m_mutex);
    m_hostExports = std::move(exports);
}

void setHostExports(std::span<const HostExport> exports) {
    std::map<std::string, FARPROC> table;
    // When a name occurs twice, emplace keeps the first address.
    for (const auto& entry : exports) table.emplace(entry.name, entry.address);
    LayerSettings::instance().setHostExports(std::move(table));
}

void setUserLanguage(LANGID language) {
    LayerSettings::instance().setUserLanguage(language);
}

void setAnsiCodePage(UINT codePage) {
    LayerSettings::instance().setAnsiCodePage(codePage);
}

std::filesystem::path libraryFolder() {
    return LayerSettings::instance().libraryFolder();
}

void setLibraryFolder(const std::filesystem::path& folder) {
    LayerSettings::instance().setLibraryFolder(folder);
}

}  // namespace win32
