// LineReader: the lines of a mail text, each built once from the reader's own copy of the text.
#include "mail/LineReader.h"

#include <algorithm>

namespace {
bool isBreak(char c) {
    return c == '\r' || c == '\n';
}
}

LineReader::LineReader() {
    m_line.reserve(kLineRoom);
}

LineReader::LineReader(std::string text) : m_text(std::move(text)), m_breakPos(0) {
    m_line.reserve(kLineRoom);
    ++*this;
}

// Steps over the line break at m_breakPos (CR, LF or CR LF); no position when that ends the text.
std::size_t LineReader::NextLineStart() {
    m_brokeBefore = false;
    std::size_t p = m_breakPos;
    if (p >= m_text.size()) return kNoPosition;
    if (m_text[p] == '\r') {
        ++p;
        m_brokeBefore = true;
    }
    if (p < m_text.size() && m_text[p] == '\n') {
        ++p;
        m_brokeBefore = true;
    }
    return p == m_text.size() ? kNoPosition : p;
}

LineReader& LineReader::operator++() {
    if (m_breakPos == kNoPosition) {
        m_lineStart = kNoPosition;
        m_brokeBefore = false;
        return *this;
    }
    m_lineStart = NextLineStart();
    if (m_lineStart == kNoPosition) {
        // A final empty line after a break that ends the text (brokeBefore keeps it apart
        // from the end reader).
        m_line.clear();
        m_breakPos = kNoPosition;
        return *this;
    }
    const auto begin = m_text.cbegin() + static_cast<std::ptrdiff_t>(m_lineStart);
    const auto brk = std::find_if(begin, m_text.cend(), isBreak);
    m_breakPos = brk == m_text.cend() ? kNoPosition : static_cast<std::size_t>(brk - m_text.cbegin());
    m_line.assign(begin, brk);
    return *this;
}
