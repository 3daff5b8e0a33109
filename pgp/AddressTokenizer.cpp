// AddressTokenizer: tokens of a recipient list and the address in each.
#include "pgp/AddressTokenizer.h"

#include <windows.h>

namespace {

// The character after the one at p.
template <class Char>
Char* After(Char* p) {
    return ::IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0' ? p + 2 : p + 1;
}

// The first of stop at or after p, or the end of the text.
template <class Char>
Char* Find(Char* p, char stop) {
    while (*p != '\0' && *p != stop) p = After(p);
    return p;
}

bool IsBlankOrSeparator(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 0x01 && byte <= 0x20) || c == ',' || c == ';';
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

char* SkipBlanksAndSeparators(char* p) {
    while (IsBlankOrSeparator(*p)) ++p;
    return p;
}

const char* SkipSpacesAndTabs(const char* p) {
    while (IsSpaceOrTab(*p)) ++p;
    return p;
}

// Cuts the bytes of 0x20 and below off the end of the token that ends at end.
void CutTrailingBlanks(char* token, char* end) {
    while (end > token && static_cast<unsigned char>(end[-1]) <= 0x20) *--end = '\0';
}

// The bytes from p, after its spaces and tabs, up to stop or the end.
std::string RunUntil(const char* p, char stop) {
    p = SkipSpacesAndTabs(p);
    return std::string(p, Find(p, stop));
}

// The first "<" that no double quote encloses, or the end of the text.
const char* OpeningBracket(const char* p) {
    bool quoted = false;
    for (; *p != '\0'; p = After(p)) {
        if (*p == '"') quoted = !quoted;
        if (*p == '<' && !quoted) break;
    }
    return p;
}

// An address of "name (comment)": what precedes the comment; cut at the ")" that ends the
// first comment first.
std::string BeforeComment(std::string text) {
    const char* opening = Find(text.c_str(), '(');
    const char* closing = Find(opening, ')');
    if (*closing != '\0') text.resize(static_cast<std::size_t>(closing - text.c_str()));
    return RunUntil(text.c_str(), '(');
}

}  // namespace

char* AddressTokenizer::s_position = nullptr;

char* AddressTokenizer::NextAddress(char* text) {
    if (text != nullptr) s_position = text;
    char* p = s_position;
    s_position = nullptr;
    if (p == nullptr) return nullptr;

    p = SkipBlanksAndSeparators(p);
    if (*p == '(') {
        p = Find(p, ')');
        if (*p == '\0') return nullptr;
        p = SkipBlanksAndSeparators(p + 1);
    }
    if (*p == '\0') return nullptr;

    char* const token = p;
    bool quoted = false;
    while (*p != '\0') {
        if (*p == '(') {
            // A comment runs to its ")", whatever it holds; without one, to the end.
            p = Find(p, ')');
            if (*p == '\0') break;
        } else if (*p == '"') {
            quoted = !quoted;
        } else if ((*p == ',' || *p == ';') && !quoted) {
            *p = '\0';
            s_position = p + 1;
            break;
        }
        p = After(p);
    }
    CutTrailingBlanks(token, p);
    return token;
}

std::string AddressTokenizer::SplitAddress(const char* token) {
    const char* text = SkipSpacesAndTabs(token);
    std::string address;
    if (const char* bracket = OpeningBracket(text); *bracket != '\0') {
        address = RunUntil(bracket + 1, '>');
    } else if (*Find(text, '(') != '\0') {
        address = BeforeComment(text);
    } else {
        address = text;
    }
    if (address.size() > kMaxAddress) address.resize(kMaxAddress);
    // The first byte stays, blank or not.
    while (address.size() > 1 && IsSpaceOrTab(address.back())) address.pop_back();
    return address;
}
