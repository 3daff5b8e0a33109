// The process-wide settings of the layer (see win32/Settings.h), read by the modules, resource and
// locale parts.
#pragma once

#include <windows.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace win32 {

class LayerSettings final {
public:
    static LayerSettings& instance();

    LANGID userLanguage() const;
    UINT ansiCodePage() const;
    std::filesystem::path libraryFolder() const;
    std::optional<FARPROC> hostExport(const std::string& name) const;

    void setUserLanguage(LANGID language);
    void setAnsiCodePage(UINT codePage);
    void setLibraryFolder(std::filesystem::path folder);
    void setHostExports(std::map<std::string, FARPROC> exports);

private:
    LayerSettings() = default;

    mutable std::mutex m_mutex;
    LANGID m_language = 0x409;
    UINT m_codePage = 1252;
    std::optional<std::filesystem::path> m_libraryFolder;
    std::map<std::string, FARPROC> m_hostExports;
};

}  // namespace win32
