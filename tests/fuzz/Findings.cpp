// The fuzz targets' findings in the source tree.
#include "Findings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

// Reads the files directly inside the target's folder, byte for byte, into memory. A missing
// folder gives an empty list, and subfolders are skipped. A directory is walked in no set order,
// so the list is sorted to keep runs comparable.
std::vector<Finding> FindingsOf(const std::string& target) {
    const std::filesystem::path folder = std::filesystem::path(TAVIK_FUZZ_FINDINGS_DIR) / target;
    std::vector<Finding> findings;
    if (!std::filesystem::is_directory(folder)) return findings;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        findings.push_back({entry.path().filename().string(),
                            {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.file < b.file; });
    return findings;
}
