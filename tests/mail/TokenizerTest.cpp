// Tokens of a tokenizer, and NextWith changing the separators between two tokens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/tokenizer.h"

namespace {

// Splits strings at sets of separator characters and compares the tokens, first by plain iteration
// and then with the set changed between two tokens. The helper walks up to a default-made
// tokenizer, which serves as the end, and copies each token out.
std::vector<std::string> tokensOf(const std::string& text, const std::string& separators) {
    std::vector<std::string> tokens;
    for (tokenizer t(text, separators), end; t != end; ++t) tokens.push_back(*t);
    return tokens;
}

TEST(Tokenizer, RunsOfSeparatorsAreSkippedAsOne) {
    EXPECT_EQ(tokensOf("  a//b / c ", "/ "), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(tokensOf("abc", "/"), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(tokensOf("", "/"), (std::vector<std::string>{}));
    EXPECT_EQ(tokensOf("///", "/"), (std::vector<std::string>{}));
    EXPECT_EQ(tokensOf(" a b", ""), (std::vector<std::string>{" a b"}));
}

// After "multipart" the old set skips "/" and the space, then the new set ends "signed" at ";".
// The empty set in the second call separates nothing, so the rest of the text is one token.
TEST(Tokenizer, NextWithSkipsTheOldSetAndEndsAtTheNewOne) {
    tokenizer t(" multipart/ signed; protocol=x", "/ \t");
    EXPECT_EQ(*t, "multipart");
    EXPECT_EQ(*t.NextWith("; \r\n\t"), "signed");
    EXPECT_EQ(*t.NextWith(""), "protocol=x");
    EXPECT_EQ(*++t, "protocol=x");
    EXPECT_EQ(t, tokenizer());
}

TEST(Tokenizer, NextWithAtTheEndKeepsTheLastToken) {
    tokenizer t("text", "/");
    EXPECT_EQ(*t.NextWith(";"), "text");
    EXPECT_EQ(t, tokenizer());
}

// Separators follow the token here, so they are skipped and nothing is left to read: the token
// becomes empty instead of staying "a".
TEST(Tokenizer, NextWithFindingNoTokenEndsWithAnEmptyToken) {
    tokenizer t("a;;", ";");
    EXPECT_EQ(*t.NextWith("x"), "");
    EXPECT_EQ(t, tokenizer());
}

TEST(Tokenizer, NextWithTheNewSetEndsTheToken) {
    tokenizer t("a/b c/d", "/");
    EXPECT_EQ(*t.NextWith(" "), "b");
    EXPECT_EQ(*++t, "c/d");
}

}  // namespace
