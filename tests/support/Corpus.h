// The corpus of mails other programs wrote, which lies beside the project, not in it: where it is
// looked for, whether it is there, and which of its files are mails. Tests that read it start with
// TAVIK_SKIP_WITHOUT_CORPUS(), so that a clone without it skips them and says why.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class Corpus {
public:
    // TAVIK_CORPUS_DIR from the environment when set, else the folder the build was configured with.
    static std::filesystem::path folder();
    static bool present();
    // One line naming the folder looked in and the setting that points elsewhere.
    static std::string absence();
    // The mail files, relative to folder() and sorted: not the key folders nor the corpus's notes.
    static std::vector<std::filesystem::path> mails();
};

}  // namespace testsupport

#define TAVIK_SKIP_WITHOUT_CORPUS()                                             \
    if (!::testsupport::Corpus::present()) GTEST_SKIP() << ::testsupport::Corpus::absence()
