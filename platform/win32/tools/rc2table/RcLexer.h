// The tokens of a resource script: names, numbers, strings (escapes resolved, bytes as written),
// punctuation, and preprocessor lines, each with its line number for messages.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rc2table {

struct RcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keywords of a resource script are matched without case.
bool sameName(std::string_view a, std::string_view b);

struct Token {
    enum class Kind { End, Name, Number, String, Comma, Begin, Close, Directive };
    Kind kind = Kind::End;
    std::string text;     // a name, a string's bytes, or a directive line without '#'
    uint32_t number = 0;  // a number's value
    int line = 0;
};

class RcLexer final {
public:
    explicit RcLexer(std::string_view source) : m_source(source) {}
    Token next();
    int line() const { return m_line; }

private:
    void skipBlanksAndComments();
    Token number();
    Token string();
    char escape();
    [[noreturn]] void fail(const std::string& message) const;

    std::string_view m_source;
    size_t m_at = 0;
    int m_line = 1;
    bool m_lineStart = true;
};

}  // namespace rc2table
