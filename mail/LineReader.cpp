// LineReader: the lines of a mail text, read in place from the reader's own copy of the text.
#include "mail/LineReader.h"

#include <algorithm>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "mail/TextRoom.h"

namespace {

std::string copyOf(const std::string& text) {
    std::string copy;
    ReserveText(copy, text.size());
    copy.append(text);
    return copy;
}

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

LineReader::LineReader() {
    m_line.reserve(kLineRoom);
}

LineReader::LineReader(const std::string& text) : LineReader(copyOf(text)) {}

LineReader::LineReader(std::string&& text) : LineReader(SharedText(std::move(text))) {}

LineReader::LineReader(SharedText text) : m_text(std::move(text)), m_breakPos(0) {
    m_line.reserve(kLineRoom);
    ++*this;
}

// Steps over the line break at m_breakPos (CR, LF or CR LF); no position when that ends the text.
std::size_t LineReader::NextLineStart() {
    const std::string_view text = m_text.View();
    m_brokeBefore = false;
    std::size_t p = m_breakPos;
    if (p >= text.size()) return kNoPosition;
    if (text[p] == '\r') {
        ++p;
        m_brokeBefore = true;
    }
    if (p < text.size() && text[p] == '\n') {
        ++p;
        m_brokeBefore = true;
    }
    return p == text.size() ? kNoPosition : p;
}

const std::string& LineReader::operator*() const {
    if (!m_lineBuilt) {
        m_line.assign(View());
        m_lineBuilt = true;
    }
    return m_line;
}

LineReader& LineReader::operator++() {
    if (m_breakPos == kNoPosition) {
        // At the end the reader keeps the last line as its line.
        m_lineStart = kNoPosition;
        m_brokeBefore = false;
        return *this;
    }
    m_lineStart = NextLineStart();
    if (m_lineStart == kNoPosition) {
        // A final empty line after a break that ends the text (brokeBefore keeps it apart
        // from the end reader).
        m_breakPos = kNoPosition;
        ShowLine(Size(), Size());
        return *this;
    }
    m_breakPos = NextBreakFrom(m_lineStart);
    ShowLine(m_lineStart, m_breakPos == kNoPosition ? Size() : m_breakPos);
    return *this;
}

void LineReader::ShowLine(std::size_t start, std::size_t end) {
    m_viewStart = start;
    m_viewEnd = end;
    m_lineBuilt = false;
}

std::size_t LineReader::Offset() const {
    if (m_lineStart != kNoPosition) return m_lineStart;
    return m_brokeBefore ? Size() : kNoPosition;
}

std::size_t LineReader::PreviousLineEnd() const {
    const std::size_t at = Offset();
    if (at == kNoPosition) return Size();
    const std::string_view text = m_text.View();
    return at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n' ? at - 2 : at - 1;
}

bool LineReader::BreakIsCrLf() const {
    if (m_breakPos == kNoPosition) return true;
    const std::string_view text = m_text.View();
    return text[m_breakPos] == '\r' && m_breakPos + 1 < text.size() && text[m_breakPos + 1] == '\n';
}

bool LineReader::SkipToLineStartingWith(std::string_view prefix) {
    if (m_lineStart == kNoPosition) {
        // A final empty line begins with nothing.
        if (m_brokeBefore) ++*this;
        return true;
    }
    bool onlyCrLf = true;
    for (std::size_t from = m_lineStart;;) {
        const std::size_t found = NextLineStartingWith(prefix.front(), from, onlyCrLf);
        if (found == kNoPosition) {
            PassAll();
            return onlyCrLf;
        }
        if (m_text.View().substr(found).starts_with(prefix)) {
            StandOn(found);
            return onlyCrLf;
        }
        from = found + 1;
    }
}

void LineReader::StandOn(std::size_t lineStart) {
    if (lineStart == m_lineStart) return;
    m_lineStart = lineStart;
    m_brokeBefore = true;
    m_breakPos = NextBreakFrom(lineStart);
    ShowLine(lineStart, m_breakPos == kNoPosition ? Size() : m_breakPos);
}

// The end, as advancing line by line reaches it: the last line (the final empty line when the text
// ends with a break) stays the reader's line.
void LineReader::PassAll() {
    const std::string_view text = m_text.View();
    std::size_t lastStart = text.size();
    if (!isBreak(text.back())) {
        lastStart = m_lineStart;
        for (std::size_t i = text.size() - 1; i > m_lineStart; --i) {
            if (isBreak(text[i - 1])) {
                lastStart = i;
                break;
            }
        }
    }
    ShowLine(lastStart, text.size());
    m_lineStart = kNoPosition;
    m_breakPos = kNoPosition;
    m_brokeBefore = false;
}

// The first CR or LF at or after from. Mail text is read at memory speed: sixteen characters are
// compared with both at once where the processor can.
std::size_t LineReader::NextBreakFrom(std::size_t from) const {
    const char* text = m_text.View().data();
    const std::size_t size = Size();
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
        if (isBreak(text[i])) return i;
    return kNoPosition;
}

// The first line start at or after from whose first character is first: the current line's
// start, or a character right after a CR or LF. Clears onlyCrLf when a lone CR or LF lies
// between from and that line (or the end of the text).
//
// The text is read in one pass, 64 characters at a time where the processor compares sixteen at
// once, as bit masks of its CRs, LFs and first characters. In a text whose breaks are all CR LF,
// the characters right after a CR are exactly its LFs; where the two masks differ, a CR or an LF
// is alone. A CR before from belongs to the break before the current line, which was looked at
// with the lines before.
std::size_t LineReader::NextLineStartingWith(char first, std::size_t from, bool& onlyCrLf) const {
    const char* text = m_text.View().data();
    const std::size_t size = Size();
    bool crBefore = false;
    bool lineStartsHere = from == m_lineStart;
    std::size_t i = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i wanted = _mm_set1_epi8(first);
    for (; i + 64 <= size; i += 64) {
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        std::uint64_t firsts = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 16 * part));
            const auto maskOf = [&](__m128i c) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, c))))
                       << (16 * part);
            };
            crs |= maskOf(cr);
            lfs |= maskOf(lf);
            firsts |= maskOf(wanted);
        }
        const std::uint64_t lone = ((crs << 1) | std::uint64_t{crBefore}) ^ lfs;
        const std::uint64_t starts = firsts & (((crs | lfs) << 1) | std::uint64_t{lineStartsHere});
        if (starts != 0) {
            const int at = __builtin_ctzll(starts);
            // The lone bit at the line's start tells of a CR right before it.
            if ((lone & ((std::uint64_t{2} << at) - 1)) != 0) onlyCrLf = false;
            return i + static_cast<std::size_t>(at);
        }
        if (lone != 0) onlyCrLf = false;
        crBefore = (crs >> 63) != 0;
        lineStartsHere = ((crs | lfs) >> 63) != 0;
    }
#endif
    for (; i < size; ++i) {
        const bool isCr = text[i] == '\r';
        const bool isLf = text[i] == '\n';
        if (text[i] == first && lineStartsHere) {
            if (crBefore) onlyCrLf = false;
            return i;
        }
        if (crBefore != isLf) onlyCrLf = false;
        crBefore = isCr;
        lineStartsHere = isCr || isLf;
    }
    if (crBefore) onlyCrLf = false;
    return kNoPosition;
}
