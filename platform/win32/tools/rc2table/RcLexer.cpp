// Splitting a resource script into tokens.
#include "RcLexer.h"

#include <cctype>

namespace rc2table {

namespace {
// Cuts a resource script into tokens on demand. Each call of next skips blanks and comments, then
// lets the first character choose between a directive, a string, a number, punctuation and a name.
// One position moves forward through the source, with a line counter for messages and a flag
// telling whether a token has already been taken on the line. Errors are thrown as RcError, so no
// partial token is returned.
bool isNameChar(char c) {
    // The cast matters: isalnum is undefined for negative values, which a signed char has for
    // bytes above 0x7F.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
}  // namespace

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

void RcLexer::fail(const std::string& message) const {
    throw RcError("line " + std::to_string(m_line) + ": " + message);
}

void RcLexer::skipBlanksAndComments() {
    while (m_at < m_source.size()) {
        const char c = m_source[m_at];
        if (c == '\n') {
            ++m_line;
            ++m_at;
            // A '#' is accepted while this is set. Blanks and comments leave it alone, so a
            // directive may be indented; next clears it with the first token.
            m_lineStart = true;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++m_at;
        } else if (m_source.substr(m_at, 2) == "//") {
            while (m_at < m_source.size() && m_source[m_at] != '\n') ++m_at;
        } else if (m_source.substr(m_at, 2) == "/*") {
            const size_t end = m_source.find("*/", m_at + 2);
            if (end == std::string_view::npos) fail("unterminated comment");
            // The comment is jumped over in one step, so its newlines are counted here to keep
            // later line numbers right.
            for (size_t i = m_at; i < end; ++i) m_line += m_source[i] == '\n';
            m_at = end + 2;
        } else {
            return;
        }
    }
}

Token RcLexer::next() {
    skipBlanksAndComments();
    Token token;
    token.line = m_line;
    // The token is still of kind End, its default, and further calls at the end of the source give
    // End again.
    if (m_at >= m_source.size()) return token;
    const bool lineStart = m_lineStart;
    m_lineStart = false;
    const char c = m_source[m_at];
    if (c == '#') {
        if (!lineStart) fail("'#' not at the start of a line");
        const size_t end = m_source.find('\n', m_at);
        token.kind = Token::Kind::Directive;
        // Takes the rest of the line without '#'. The newline stays in the source, so the next
        // skip counts it and sets m_lineStart again.
        token.text = std::string(m_source.substr(m_at + 1, end == std::string_view::npos ? end : end - m_at - 1));
        m_at = end == std::string_view::npos ? m_source.size() : end;
        return token;
    }
    if (c == '"') return string();
    if (std::isdigit(static_cast<unsigned char>(c))) return number();
    ++m_at;
    switch (c) {
        case ',':
            token.kind = Token::Kind::Comma;
            return token;
        case '{':
            token.kind = Token::Kind::Begin;
            return token;
        case '}':
            token.kind = Token::Kind::Close;
            return token;
        default:
            break;
    }
    // Digits were handled above, so a name begins with a letter or underscore but may hold digits
    // later.
    if (!isNameChar(c)) fail(std::string("unexpected character '") + c + "'");
    token.kind = Token::Kind::Name;
    token.text = c;
    while (m_at < m_source.size() && isNameChar(m_source[m_at])) token.text += m_source[m_at++];
    // The words and the braces give the same kinds, in either case of letters, so the parser need
    // not tell them apart.
    if (sameName(token.text, "BEGIN")) token.kind = Token::Kind::Begin;
    if (sameName(token.text, "END")) token.kind = Token::Kind::Close;
    return token;
}

Token RcLexer::number() {
    Token token;
    token.kind = Token::Kind::Number;
    token.line = m_line;
    size_t end = m_at;
    while (end < m_source.size() && isNameChar(m_source[end])) ++end;
    // The whole run of name characters is taken, so "12ab" is reported as one bad number, not
    // split into 12 and a name.
    std::string digits(m_source.substr(m_at, end - m_at));
    m_at = end;
    while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' || digits.back() == 'u'))
        digits.pop_back();
    try {
        size_t used = 0;
        // Base 0 reads the prefix: "0x10" is 16, "010" is octal 8 and "10" is ten.
        const unsigned long value = std::stoul(digits, &used, 0);
        // The explicit limit is needed where unsigned long has 64 bits. The RcError thrown here is
        // a runtime_error, so the handler below, meant for stoul's own exceptions, does not catch
        // it.
        if (used != digits.size() || value > 0xFFFFFFFFul) fail("bad number '" + digits + "'");
        token.number = static_cast<uint32_t>(value);
    } catch (const std::logic_error&) {
        fail("bad number '" + digits + "'");
    }
    return token;
}

Token RcLexer::string() {
    Token token;
    token.kind = Token::Kind::String;
    token.line = m_line;
    ++m_at;
    for (;;) {
        if (m_at >= m_source.size() || m_source[m_at] == '\n') fail("unterminated string");
        const char c = m_source[m_at++];
        if (c == '\\') {
            token.text += escape();
        } else if (c == '"') {
            // "" inside a string is one quote.
            if (m_at < m_source.size() && m_source[m_at] == '"') {
                token.text += '"';
                ++m_at;
            } else {
                return token;
            }
        } else {
            token.text += c;
        }
    }
}

char RcLexer::escape() {
    if (m_at >= m_source.size()) fail("unterminated string");
    switch (m_source[m_at++]) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'a':
            return '\a';
        case '0':
            // Puts a real NUL into the token; std::string holds it, and the parser cuts version
            // values there.
            return '\0';
        case '\\':
            return '\\';
        case '"':
            return '"';
        default:
            fail(std::string("unsupported escape '\\") + m_source[m_at - 1] + "'");
    }
}

}  // namespace rc2table
