// The recipient tokenizer against a reading of its rules written with indexes over a copy of the
// text.
#include "AddressTokens.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "pgp/AddressTokenizer.h"
#include "win32/Settings.h"

namespace {

// IsDBCSLeadByte goes by the ANSI code page in force, so the same bytes fall into other characters
// under 932 than under 1252. AddressTokensFault sets the page before it walks any text.
bool isLead(char c) {
    return ::IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The text as the tokenizer's rules read it: character by character, a lead byte and the byte
// after it being one character.
class PlainText {
public:
    explicit PlainText(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }
    char at(std::size_t i) const { return m_text[i]; }
    // Needs i below size(). A lead byte in last place has no partner and counts as one character,
    // so the result is at most size(): with a lead byte at index 2 of 3 bytes it is 3, not 4.
    std::size_t after(std::size_t i) const { return isLead(m_text[i]) && i + 1 < m_text.size() ? i + 2 : i + 1; }
    // The first stop at or after i, as a character of its own; size() when there is none.
    std::size_t find(std::size_t i, char stop) const {
        while (i < m_text.size() && m_text[i] != stop) i = after(i);
        return i;
    }
    std::size_t skipBlanksAndSeparators(std::size_t i) const {
        // The unsigned cast matters: as plain signed chars, bytes from 0x80 up would be negative
        // and pass for blanks.
        while (i < m_text.size() && (static_cast<unsigned char>(m_text[i]) <= 0x20 || m_text[i] == ',' || m_text[i] == ';'))
            ++i;
        return i;
    }

private:
    std::string m_text;
};

struct Token {
    std::size_t start;
    std::string text;
};

// Every token of the text, in order.
std::vector<Token> plainTokens(const PlainText& text) {
    std::vector<Token> tokens;
    std::size_t p = 0;
    while (true) {
        p = text.skipBlanksAndSeparators(p);
        // One comment in front of a token is dropped, a second one belongs to the token: "(a) (b)
        // x" gives the token "(b) x".
        if (p < text.size() && text.at(p) == '(') {
            p = text.find(p, ')');
            // A comment that is never closed swallows the rest of the text, so no token comes from
            // it.
            if (p == text.size()) break;
            p = text.skipBlanksAndSeparators(p + 1);
        }
        if (p == text.size()) break;
        const std::size_t start = p;
        bool quoted = false;
        bool separated = false;
        while (p < text.size()) {
            const char c = text.at(p);
            // The quote state is not asked here: even between quotes a parenthesis jumps to its
            // closing one, and the separators and quotes it passes do not count. Left open, it
            // takes the token to the end of the text.
            if (c == '(') {
                p = text.find(p, ')');
                if (p == text.size()) break;
            } else if (c == '"') {
                quoted = !quoted;
            } else if ((c == ',' || c == ';') && !quoted) {
                separated = true;
                break;
            }
            p = text.after(p);
        }
        std::size_t end = p;
        while (end > start && static_cast<unsigned char>(text.at(end - 1)) <= 0x20) --end;
        tokens.push_back({start, text.text().substr(start, end - start)});
        // No separator means that the text ran out. After one, the scan starts again behind it,
        // and "a," still gives a single token because the blank skip then reaches the end.
        if (!separated) break;
        ++p;
    }
    return tokens;
}

// The bytes from i, after its spaces and tabs, up to stop or the end.
std::string runUntil(const PlainText& text, std::size_t i, char stop) {
    while (i < text.size() && isSpaceOrTab(text.at(i))) ++i;
    // find gives size() when stop is missing, so the run then takes everything that is left.
    return text.text().substr(i, text.find(i, stop) - i);
}

// The first '<' outside quotes decides, then the first '(', and with neither the whole token is
// the address. Both "Bob <b@x>" and "b@x (Bob)" give "b@x", and in "\"a<b\" <c@d>" the quoted '<'
// is passed over.
std::string plainAddress(const std::string& token) {
    std::size_t first = 0;
    while (first < token.size() && isSpaceOrTab(token[first])) ++first;
    const PlainText text(token.substr(first));
    std::size_t bracket = 0;
    for (bool quoted = false; bracket < text.size(); bracket = text.after(bracket)) {
        if (text.at(bracket) == '"') quoted = !quoted;
        if (text.at(bracket) == '<' && !quoted) break;
    }
    std::string address;
    if (bracket < text.size()) {
        address = runUntil(text, bracket + 1, '>');
    } else if (const std::size_t opening = text.find(0, '('); opening < text.size()) {
        const std::size_t closing = text.find(opening, ')');
        address = runUntil(PlainText(text.text().substr(0, closing)), 0, '(');
    } else {
        address = text.text();
    }
    // The cut comes before the trim, so a blank that the cut leaves in last place goes too. The
    // trim stops at one byte, so an address is not trimmed away entirely.
    if (address.size() > AddressTokenizer::kMaxAddress) address.resize(AddressTokenizer::kMaxAddress);
    while (address.size() > 1 && isSpaceOrTab(address.back())) address.pop_back();
    return address;
}

std::string tokenFault(char* text, const char* end, const std::vector<Token>& expected) {
    std::size_t n = 0;
    // The first call hands over the text, the later ones pass null to go on in the same text.
    for (char* token = AddressTokenizer::NextAddress(text); token != nullptr;
         token = AddressTokenizer::NextAddress(nullptr), ++n) {
        const std::string at = "token " + std::to_string(n);
        // This comes before the subtraction below, which would turn a pointer before text into a
        // huge index. The terminator's own address, end, already counts as outside.
        if (token < text || token >= end) return at + " outside the text";
        if (n >= expected.size()) return at + " is one too many";
        if (static_cast<std::size_t>(token - text) != expected[n].start) return at + " starts elsewhere";
        if (std::strlen(token) != expected[n].text.size() || expected[n].text != token) return at + " holds other bytes";
        const std::string address = AddressTokenizer::SplitAddress(token);
        if (address.size() > AddressTokenizer::kMaxAddress) return at + ": an address longer than 255 bytes";
        if (address != plainAddress(expected[n].text)) return at + ": another address";
    }
    return n == expected.size() ? "" : "token " + std::to_string(n) + " is missing";
}

}  // namespace

std::string AddressTokensFault(std::string_view input) {
    if (input.empty()) return "";
    win32::setAnsiCodePage((static_cast<unsigned char>(input.front()) & 1) != 0 ? 932 : 1252);
    // Exactly the text and its terminator, so that the sanitizers see any step beyond.
    std::vector<char> bytes(input.begin() + 1, input.end());
    bytes.push_back('\0');
    // The copy stops at the first NUL and is taken before the tokenizer gets the writable buffer.
    // For "ab", NUL, "cd" the size is 2, and the end passed on is that NUL.
    const PlainText plain(bytes.data());
    const std::vector<Token> expected = plainTokens(plain);
    return tokenFault(bytes.data(), bytes.data() + plain.size(), expected);
}
