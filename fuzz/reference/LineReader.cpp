// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// LineReader: the lines of a mail text, each built once from the reader's own copy of the text.
#include "reference/LineReader.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace reference {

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

const std::string& LineReader::operator*() const {
    BuildLine();
    return m_line;
}

void LineReader::BuildLine() const {
    if (m_lineBuilt) return;
    m_line.assign(View());
    m_lineBuilt = true;
}

LineReader& LineReader::operator++() {
    if (m_breakPos == kNoPosition) {
        // At the end the reader keeps the last line as its line.
        BuildLine();
        m_lineStart = kNoPosition;
        m_brokeBefore = false;
        return *this;
    }
    m_lineStart = NextLineStart();
    if (m_lineStart == kNoPosition) {
        // A final empty line after a break that ends the text (brokeBefore keeps it apart
        // from the end reader).
        m_line.clear();
        m_lineBuilt = true;
        m_breakPos = kNoPosition;
        return *this;
    }
    m_breakPos = NextBreakFrom(m_lineStart);
    m_lineBuilt = false;
    return *this;
}

// The first CR or LF at or after from. Mail text is read at memory speed: sixteen characters are
// compared with both at once where the processor can.
std::size_t LineReader::NextBreakFrom(std::size_t from) const {
    const char* text = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif

    for (; i < size; ++i)
        if (text[i] == '\r' || text[i] == '\n') return i;
    return kNoPosition;
}

}  // namespace reference
