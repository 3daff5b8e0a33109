// The fuzz targets' findings in the source tree.
#include "Findings.h"

#include <filesystem>

#include "TestFiles.h"

std::vector<Finding> FindingsOf(const std::string& target) {
    // The target's name is also its folder's name: "decode_fuzzer" reads
    // TAVIK_FUZZ_FINDINGS_DIR/decode_fuzzer.
    const std::filesystem::path folder = std::filesystem::path(TAVIK_FUZZ_FINDINGS_DIR) / target;
    std::vector<Finding> findings;
    // Each finding keeps its name as listed, for the tests' failure messages; only the read joins
    // it to the folder.
    for (const auto& file : testsupport::filesUnder(folder))
        findings.push_back({file.string(), testsupport::readFile(folder / file)});
    return findings;
}
