// A folder of its own under the system's temporary folder, removed with everything in it when
// the object goes, on every path.
#pragma once

#include <filesystem>

namespace b2host {

class TempFolder final {
public:
    // Throws std::runtime_error when no folder can be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace b2host
