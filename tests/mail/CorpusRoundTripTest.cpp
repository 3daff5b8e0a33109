// Every mail of the corpus, written by other programs, is written back byte for byte once its line
// ends are CR LF (and read piece by piece as it is written), and read and written as the reference model does with any line ends; and the
// inputs the fuzzers once found keep the round-trip property and the reference model's behaviour.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Corpus.h"
#include "TestFiles.h"
#include "MailComparison.h"
#include "MailRoundTrip.h"
#include "mail/BkMail.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Corpus;
using testsupport::filesUnder;
using testsupport::readFile;

std::vector<std::string> namesOf(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    for (const fs::path& file : files) names.push_back(file.string());
    return names;
}

// "kde/openpgp-signed.mbox" is named kde_openpgp_signed_mbox.
std::string testNameOf(const ::testing::TestParamInfo<std::string>& file) {
    std::string name;
    for (char c : file.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class CorpusMail : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusMail, IsWrittenBackByteForByte) {
    const std::string text = WithCrLfLineEnds(readFile(Corpus::folder() / GetParam()));
    ASSERT_FALSE(text.empty());
    BkMail mail;
    mail.Parse(text, "");
    const std::string written = mail.ToString();
    std::string read;
    mail.ReadPieces([&](std::string_view piece) { read += piece; });
    EXPECT_EQ(read, written);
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
    const std::string text = readFile(Corpus::folder() / GetParam());
    EXPECT_EQ(MailComparisonFault(text + '\0'), "");
    EXPECT_EQ(MailComparisonFault(WithCrLfLineEnds(text) + '\0'), "");
}

// The mails are those of the corpus there when the program runs, none where it is absent.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMail, ::testing::ValuesIn(namesOf(Corpus::mails())), testNameOf);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusMail);

TEST(Corpus, IsThere) {
    TAVIK_SKIP_WITHOUT_CORPUS();
    EXPECT_GT(Corpus::mails().size(), 100u) << Corpus::folder();
}

class FuzzFinding : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzFinding, KeepsTheRoundTripProperty) {
    EXPECT_EQ(MailRoundTripFault(readFile(fs::path(TAVIK_MAIL_REGRESSION_DIR) / GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Regression, FuzzFinding,
                         ::testing::ValuesIn(namesOf(filesUnder(TAVIK_MAIL_REGRESSION_DIR))), testNameOf);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzFinding);

class ComparisonFinding : public ::testing::TestWithParam<std::string> {};

TEST_P(ComparisonFinding, BehavesAsTheReferenceModel) {
    EXPECT_EQ(MailComparisonFault(readFile(fs::path(TAVIK_MAIL_COMPARISON_DIR) / GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Regression, ComparisonFinding,
                         ::testing::ValuesIn(namesOf(filesUnder(TAVIK_MAIL_COMPARISON_DIR))), testNameOf);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ComparisonFinding);

}  // namespace
