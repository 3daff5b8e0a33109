// Finds the corpus at the time the tests run, so that one build serves with and without it.
#include "Corpus.h"

#include <algorithm>
#include <cstdlib>

#include "TestFiles.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Beside the mails lie the keys they were made with and the corpus's own notes.
bool isMail(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (std::find(folder.begin(), folder.end(), fs::path("keys")) != folder.end()) return false;
    return file.filename() != "MANIFEST.md" && file.filename() != "expected.tsv";
}

}  // namespace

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
    std::vector<fs::path> mails = filesUnder(folder());
    std::erase_if(mails, [](const fs::path& file) { return !isMail(file); });
    return mails;
}

}  // namespace testsupport
