// WordSearch: the one-pass search for any of several words finds exactly what a search for each
// word in turn finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "reading/WordSearch.h"

namespace {

// The reference answer: one find per word, ending at the first hit. An empty word is passed over,
// because find places it at position 0 of any text, which would make every text a match.
bool foundOneByOne(std::string_view text, const std::vector<std::string_view>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return !word.empty() && text.find(word) != std::string_view::npos; });
}

TEST(WordSearch, FindsAnyWordWhereverItStands) {
    const std::vector<std::string_view> words = {"Good signature from", "Signature made", "PGP"};
    const struct {
        const char* name;
        std::string text;
        bool found;
    } cases[] = {
        {"at the start", "PGP/MIME", true},
        {"at the very end", "a long line and then Signature made", true},
        {"the longest word", "xx Good signature from yy", true},
        {"cut at the end", "Good signature fro", false},
        {"shorter than every word", "PG", false},
        {"empty", "", false},
        {"none", "plain prose without any of them, PG P and Signature mad", false},
        {"after a near miss", "Signature madSignature made", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row is checked against WordSearch and then against the reference, so that the
        // reference, which the random tests rely on, is itself held to answers written by hand.
        EXPECT_EQ(WordSearch(words).FoundIn(row.text), row.found);
        EXPECT_EQ(foundOneByOne(row.text, words), row.found);
    }
    // With no words, or only empty ones, nothing is found. An empty word beside a real one must
    // neither match nor hide it: "thing" is still found in "anything".
    EXPECT_FALSE(WordSearch({}).FoundIn("anything"));
    EXPECT_FALSE(WordSearch({"", ""}).FoundIn("anything"));
    EXPECT_TRUE(WordSearch({"", "thing"}).FoundIn("anything"));
}

// Texts and words of a small alphabet, so that near misses and overlaps are everywhere.
TEST(WordSearch, AgreesWithASearchForEachWordOnRandomTexts) {
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    const auto randomText = [&](std::size_t size) {
        std::string text(size, 'a');
        // The literal holds five characters before its NUL, so the remainder of 5 reaches each of
        // them but not the terminator.
        for (char& c : text) c = "abc\r\n"[random() % 5];
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> owned;
        for (std::size_t i = 0, count = 1 + random() % 4; i < count; ++i) owned.push_back(randomText(1 + random() % 6));
        // The views point into the strings of owned, so they are taken only once it is complete: a
        // later push_back could move the strings and leave the views dangling.
        const std::vector<std::string_view> words(owned.begin(), owned.end());
        const std::string text = randomText(random() % 80);
        ASSERT_EQ(WordSearch(words).FoundIn(text), foundOneByOne(text, words)) << text;
    }
}

// The same text cut into pieces at random places, empty pieces among them: a word may stand
// across several pieces.
TEST(WordSearch, ReadsATextInPiecesAsAWhole) {
    std::mt19937 random(11);
    const auto randomText = [&](std::size_t size) {
        std::string text(size, 'a');
        for (char& c : text) c = "abc"[random() % 3];
        return text;
    };
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::string> owned;
        for (std::size_t i = 0, count = 1 + random() % 3; i < count; ++i) owned.push_back(randomText(1 + random() % 7));
        const std::vector<std::string_view> words(owned.begin(), owned.end());
        const WordSearch search(words);
        const std::string text = randomText(random() % 60);
        WordSearch::Reader reader(search);
        for (std::size_t at = 0; at < text.size();) {
            // A piece has 0 to 4 characters, held to what is left: a draw of 4 with 2 left gives
            // 2. A draw of 0 reads an empty piece and leaves the position alone. As words have up
            // to 7 characters, those of 5 or more cannot fit in one piece.
            const std::size_t size = std::min<std::size_t>(random() % 5, text.size() - at);
            reader.Read(std::string_view(text).substr(at, size));
            at += size;
        }
        // For an empty text the loop reads nothing, and Found() must still answer false.
        ASSERT_EQ(reader.Found(), foundOneByOne(text, words)) << text;
    }
}

}  // namespace
