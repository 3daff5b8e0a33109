// Every mail of the corpus, written by other programs, is written back byte for byte once its line
// ends are CR LF, and read and written as the reference model does with any line ends; and the
// inputs the fuzzers once found keep the round-trip property and the reference model's behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MailComparison.h"
#include "MailRoundTrip.h"
#include "mail/BkMail.h"

namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mail files: everything but the key folders and the corpus's own notes.
std::vector<std::string> filesUnder(const fs::path& root, bool mailsOnly) {
    std::vector<std::string> files;
    if (!fs::is_directory(root)) return files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (mailsOnly && it->is_directory() && it->path().filename() == "keys") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string name = it->path().filename().string();
        if (mailsOnly && (name == "MANIFEST.md" || name == "expected.tsv")) continue;
        files.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string testNameOf(const std::string& file) {
    std::string name;
    for (char c : file) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class CorpusMail : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusMail, IsWrittenBackByteForByte) {
    const std::string text = WithCrLfLineEnds(contentsOf(fs::path(TAVIK_CORPUS_DIR) / GetParam()));
    ASSERT_FALSE(text.empty());
    BkMail mail;
    mail.Parse(text, "");
    const std::string written = mail.ToString();
    if (AllMultipartsClosed(mail)) {
        EXPECT_EQ(written, text);
        return;
    }
    // A truncated mail gets its missing closing lines, and nothing else changes.
    ASSERT_TRUE(written.starts_with(text)) << written;
    for (LineReader line(written.substr(text.size())), end; line != end; ++line)
        EXPECT_TRUE(line->empty() || line->ends_with("--")) << *line;
    BkMail again;
    again.Parse(written, "");
    EXPECT_EQ(again.ToString(), written);
}

// The comparison's input is the text, a script of edits and the script's length: no edits here.
TEST_P(CorpusMail, IsReadAndWrittenAsTheReferenceModelDoes) {
    const std::string text = contentsOf(fs::path(TAVIK_CORPUS_DIR) / GetParam());
    EXPECT_EQ(MailComparisonFault(text + '\0'), "");
    EXPECT_EQ(MailComparisonFault(WithCrLfLineEnds(text) + '\0'), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMail, ::testing::ValuesIn(filesUnder(TAVIK_CORPUS_DIR, true)),
                         [](const auto& info) { return testNameOf(info.param); });

TEST(Corpus, IsThere) {
    EXPECT_GT(filesUnder(TAVIK_CORPUS_DIR, true).size(), 100u) << TAVIK_CORPUS_DIR;
}

class FuzzFinding : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzFinding, KeepsTheRoundTripProperty) {
    EXPECT_EQ(MailRoundTripFault(contentsOf(fs::path(TAVIK_MAIL_REGRESSION_DIR) / GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Regression, FuzzFinding, ::testing::ValuesIn(filesUnder(TAVIK_MAIL_REGRESSION_DIR, false)),
                         [](const auto& info) { return testNameOf(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzFinding);

class ComparisonFinding : public ::testing::TestWithParam<std::string> {};

TEST_P(ComparisonFinding, BehavesAsTheReferenceModel) {
    EXPECT_EQ(MailComparisonFault(contentsOf(fs::path(TAVIK_MAIL_COMPARISON_DIR) / GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Regression, ComparisonFinding,
                         ::testing::ValuesIn(filesUnder(TAVIK_MAIL_COMPARISON_DIR, false)),
                         [](const auto& info) { return testNameOf(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ComparisonFinding);

}  // namespace
