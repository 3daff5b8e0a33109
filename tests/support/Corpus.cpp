// Finds the corpus at the time the tests run, so that one build serves with and without it.
#include "Corpus.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace fs = std::filesystem;

fs::path Corpus::folder() {
    const char* fromEnvironment = std::getenv("TAVIK_CORPUS_DIR");
    // A variable that is set but empty counts as unset, so the folder compiled in is used then
    // too.
    return fromEnvironment && *fromEnvironment ? fs::path(fromEnvironment) : fs::path(TAVIK_CORPUS_DIR);
}

bool Corpus::present() { return fs::is_directory(folder()); }

std::string Corpus::absence() {
    return "no corpus at " + folder().string() + ": set TAVIK_CORPUS_DIR (environment or CMake cache) to its folder";
}

std::vector<fs::path> Corpus::mails() {
    std::vector<fs::path> mails;
    const fs::path root = folder();
    if (!fs::is_directory(root)) return mails;
    // The loop keeps the iterator itself because skipping a "keys" folder is done through it:
    // disable_recursion_pending() must come before the next increment, which would otherwise
    // descend.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && name == "keys") {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && name != "MANIFEST.md" && name != "expected.tsv") {
            mails.push_back(fs::relative(it->path(), root));
        }
    }
    // Directory iteration has no specified order; sorting gives each run the same sequence.
    std::sort(mails.begin(), mails.end());
    return mails;
}

}  // namespace testsupport
