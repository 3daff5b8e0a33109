// Temporary folders (mode 0700, as mkdtemp makes them).
#include "TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace b2host {

// Makes a uniquely named folder by letting mkdtemp overwrite the X's of the template in place, and
// deletes the whole tree on destruction, ignoring errors there.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "b2host-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace b2host
