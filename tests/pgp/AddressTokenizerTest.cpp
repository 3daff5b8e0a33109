// The recipient list tokenizer and the address of each token, as the outgoing jobs take them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgp/AddressTokenizer.h"
#include "win32/Settings.h"

namespace {

struct Token {
    std::string token;
    std::string address;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Token& t) {
    return out << "[" << t.token << "] -> [" << t.address << "]";
}

std::vector<Token> tokensOf(std::string text) {
    std::vector<Token> tokens;
    for (char* token = AddressTokenizer::NextAddress(text.data()); token != nullptr;
         token = AddressTokenizer::NextAddress(nullptr)) {
        tokens.push_back({token, AddressTokenizer::SplitAddress(token)});
    }
    return tokens;
}

class AddressTokenizerTest : public ::testing::Test {
protected:
    void TearDown() override { win32::setAnsiCodePage(1252); }
};

TEST_F(AddressTokenizerTest, TokensOfAListAndTheAddressOfEach) {
    const struct {
        const char* text;
        std::vector<Token> tokens;
    } cases[] = {
        {"", {}},
        {" ,; ,\t,,\r\n ;", {}},
        {"a@example.org", {{"a@example.org", "a@example.org"}}},
        {"a@x.org,b@x.org; c@x.org ,, ;d@x.org",
         {{"a@x.org", "a@x.org"}, {"b@x.org", "b@x.org"}, {"c@x.org", "c@x.org"}, {"d@x.org", "d@x.org"}}},
        {"Bob Babbage <bob@x.org>", {{"Bob Babbage <bob@x.org>", "bob@x.org"}}},
        {"bob@x.org (Bob Babbage)", {{"bob@x.org (Bob Babbage)", "bob@x.org"}}},
        // A comma in quotes or in a comment splits nothing.
        {"\"Last, First\" <first@x.org>, other@x.org",
         {{"\"Last, First\" <first@x.org>", "first@x.org"}, {"other@x.org", "other@x.org"}}},
        {"a@x.org (with, commas; \"and quotes), b@x.org",
         {{"a@x.org (with, commas; \"and quotes)", "a@x.org"}, {"b@x.org", "b@x.org"}}},
        // One leading comment is skipped before the token.
        {"(first) a@x.org, (second) b@x.org", {{"a@x.org", "a@x.org"}, {"b@x.org", "b@x.org"}}},
        {"(never closed a@x.org, b@x.org", {}},
        {"a@x.org (never closed, b@x.org", {{"a@x.org (never closed, b@x.org", "a@x.org"}}},
        // Quotes stay in a token that has neither "<" nor "(".
        {"\"quoted\"@x.org", {{"\"quoted\"@x.org", "\"quoted\"@x.org"}}},
        {"  a@x.org \t\r\n, ", {{"a@x.org", "a@x.org"}}},
        {"\"a <b@x.org>\" <c@x.org>", {{"\"a <b@x.org>\" <c@x.org>", "c@x.org"}}},
        {"Name <  spaced@x.org \t>", {{"Name <  spaced@x.org \t>", "spaced@x.org"}}},
        {"Nobody <>", {{"Nobody <>", ""}}},
        {"\"unclosed, <a@x.org>, b@x.org", {{"\"unclosed, <a@x.org>, b@x.org", "\"unclosed, <a@x.org>, b@x.org"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST_F(AddressTokenizerTest, AddressesAreCutTo255Bytes) {
    const std::string local(300, 'a');
    for (const std::string& token : {"Long <" + local + "@x.org>", local + "@x.org (Long)", local + "@x.org"}) {
        EXPECT_EQ(AddressTokenizer::SplitAddress(token.c_str()), std::string(255, 'a')) << token;
    }
    EXPECT_EQ(AddressTokenizer::SplitAddress((std::string(250, 'a') + "@x.org").c_str()),
              std::string(250, 'a') + "@x.or");
}

TEST_F(AddressTokenizerTest, SplitAddressOfTokensNoListGives) {
    const struct {
        const char* token;
        const char* address;
    } cases[] = {
        {" \tbob@x.org", "bob@x.org"},           {"(Bob) bob@x.org", ""},  // the text before the comment is the address
        {"bob@x.org (Bob) (more)", "bob@x.org"}, {"x (a) <bob@x.org>", "bob@x.org"},  // brackets win over comments
        {"bob@x.org\t \t", "bob@x.org"},
    };
    for (const auto& c : cases) EXPECT_EQ(AddressTokenizer::SplitAddress(c.token), c.address) << c.token;
}

// In code page 932 a lead byte takes the byte after it, even one that would separate or quote.
TEST_F(AddressTokenizerTest, ALeadByteTakesTheNextByteWithIt) {
    const std::string leadAndComma = "\x81,a@x.org";
    const std::string leadAndQuote = "\x81\"a@x.org, b@x.org";
    win32::setAnsiCodePage(1252);
    EXPECT_EQ(tokensOf(leadAndComma), (std::vector<Token>{{"\x81", "\x81"}, {"a@x.org", "a@x.org"}}));
    EXPECT_EQ(tokensOf(leadAndQuote).size(), 1u);
    win32::setAnsiCodePage(932);
    EXPECT_EQ(tokensOf(leadAndComma), (std::vector<Token>{{leadAndComma, leadAndComma}}));
    EXPECT_EQ(tokensOf(leadAndQuote), (std::vector<Token>{{"\x81\"a@x.org", "\x81\"a@x.org"}, {"b@x.org", "b@x.org"}}));
    // Japanese display names pass through whole.
    const std::string name = "\x93\xfa\x96\x7b <nihon@x.org>";
    EXPECT_EQ(tokensOf(name), (std::vector<Token>{{name, "nihon@x.org"}}));
}

// One position serves the whole process: it ends with the last token of the last text given.
TEST_F(AddressTokenizerTest, WithoutATextTheNextTokenOfTheLastTextComes) {
    std::string first = "a@x.org, b@x.org";
    std::string second = "c@x.org";
    EXPECT_STREQ(AddressTokenizer::NextAddress(first.data()), "a@x.org");
    EXPECT_STREQ(AddressTokenizer::NextAddress(second.data()), "c@x.org");
    EXPECT_EQ(AddressTokenizer::NextAddress(nullptr), nullptr);
    EXPECT_EQ(AddressTokenizer::NextAddress(nullptr), nullptr);
    // The text is cut in place: a terminator over each separator.
    std::string cut = "a@x.org ,b@x.org";
    AddressTokenizer::NextAddress(cut.data());
    EXPECT_EQ(cut, std::string("a@x.org\0\0b@x.org", 16));
}

}  // namespace
