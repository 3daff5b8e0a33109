// Line ends made CR LF.
#include "mail/LineEnds.h"

#include <algorithm>
#include <cstring>

#include "mail/TextRoom.h"

namespace {

// Where the next CR and the next LF stand, each looked for with memchr only once it is passed, so
// that the text between line breaks is copied in runs instead of byte by byte.
class BreakFinder {
public:
    explicit BreakFinder(std::string_view text) : m_text(text), m_cr(Find('\r', 0)), m_lf(Find('\n', 0)) {}

    // The first CR or LF at from or after it; the size of the text when there is none.
    std::size_t Next(std::size_t from) {
        if (m_cr < from) m_cr = Find('\r', from);
        if (m_lf < from) m_lf = Find('\n', from);
        return std::min(m_cr, m_lf);
    }

private:
    std::size_t Find(char c, std::size_t from) const {
        if (from >= m_text.size()) return m_text.size();
        const void* at = std::memchr(m_text.data() + from, c, m_text.size() - from);
        return at == nullptr ? m_text.size() : static_cast<const char*>(at) - m_text.data();
    }

    std::string_view m_text;
    std::size_t m_cr;
    std::size_t m_lf;
};

}  // namespace

// The breaks the conversion would look at, looked at the same way: only CR LF pairs may be there.
bool HasOnlyCrLfLineEnds(std::string_view text) {
    BreakFinder breaks(text);
    for (std::size_t at = breaks.Next(0); at < text.size(); at = breaks.Next(at + 2))
        if (text.compare(at, 2, "\r\n") != 0) return false;
    return true;
}

std::string WithCrLfLineEnds(std::string_view text) {
    std::string out;
    // Room for a lone break in every line of mail text; more breaks than that grow it.
    ReserveText(out, text.size() + text.size() / 32 + 2);
    BreakFinder breaks(text);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lineBreak = breaks.Next(at);
        out.append(text.substr(at, lineBreak - at));
        if (lineBreak == text.size()) break;
        out += "\r\n";
        at = lineBreak + (text.compare(lineBreak, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}
