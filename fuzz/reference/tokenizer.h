// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// tokenizer: an input iterator over the tokens of a header value, split at a set of separator
// characters that NextWith can change between two tokens.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

namespace reference {

class tokenizer {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = int;
    using pointer = std::string*;
    using reference = std::string&;

    static constexpr std::size_t kNoPosition = std::string::npos;

    // The end tokenizer.
    tokenizer() = default;
    // Copies both and stands on the first token.
    tokenizer(std::string text, std::string separators);
    virtual ~tokenizer() = default;

    tokenizer(const tokenizer&) = default;
    tokenizer& operator=(const tokenizer&) = default;

    const std::string& operator*() const { return m_token; }
    tokenizer& operator++();
    // The next token: skips characters of the separators in force, then ends the token at a
    // character of separators, which are in force from then on.
    tokenizer& NextWith(const std::string& separators);

    bool operator==(const tokenizer& other) const {
        return m_tokenStart == other.m_tokenStart && m_tokenEnd == other.m_tokenEnd;
    }

private:
    void TakeTokenAt(std::size_t start);

    std::string m_text;
    std::string m_separators;
    std::string m_token;
    std::size_t m_tokenStart = kNoPosition;
    std::size_t m_tokenEnd = kNoPosition;
};

}  // namespace reference
