// Files for tests.
#include "TestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

std::vector<fs::path> filesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
    }
    // Directory iteration has no fixed order; sorting gives the same list on each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that did not open yields no characters, hence the empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Flushing forces buffered bytes out while a failure can still be reported; the destructor
    // would drop it silently. A file that could not be opened is caught here too, since the stream
    // is already in a failed state.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
