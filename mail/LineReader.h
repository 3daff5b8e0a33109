// LineReader: an input iterator over the lines of a mail text. A line break is CR LF, a lone CR
// or a lone LF; a break at the very start of the text is dropped.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "mail/SharedText.h"

class LineReader {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string;
    using difference_type = int;
    using pointer = std::string*;
    using reference = std::string&;

    static constexpr std::size_t kNoPosition = std::string::npos;

    // The end reader: equal to every reader that has run out of lines.
    LineReader();
    // Copies text and stands on its first line.
    explicit LineReader(const std::string& text);
    // Takes text over and stands on its first line.
    explicit LineReader(std::string&& text);
    // Shares text, which must not change while a reader or a mail read from it holds it.
    explicit LineReader(SharedText text);
    virtual ~LineReader() = default;

    // Copies share the text, which no reader changes.
    LineReader(const LineReader&) = default;
    LineReader& operator=(const LineReader&) = default;

    // The current line as a string, copied into the line's room when first asked for.
    const std::string& operator*() const;
    const std::string* operator->() const { return &**this; }
    // The current line, read in place.
    std::string_view View() const {
        return m_text ? m_text.View().substr(m_viewStart, m_viewEnd - m_viewStart) : m_line;
    }
    LineReader& operator++();

    bool operator==(const LineReader& other) const {
        return m_lineStart == other.m_lineStart && m_breakPos == other.m_breakPos &&
               m_brokeBefore == other.m_brokeBefore;
    }

    // The reader's copy of the text, for a mail that keeps its lines as ranges of it.
    const SharedText& Text() const { return m_text; }
    // Where the current line starts in Text(): its size on a final empty line, no position at the end.
    std::size_t Offset() const;
    // Where the line before the current one ends (the index of the break between them); the size
    // of the text at the end. Only for a reader that has passed a line.
    std::size_t PreviousLineEnd() const;
    // Whether the current line ends in CR LF (a line that runs to the end of the text ends in none).
    bool BreakIsCrLf() const;
    // Advances to the first line, from the current one on, that begins with prefix (not empty, and
    // not beginning with CR or LF), or to the end. Returns whether every line break passed was CR LF. The
    // lines passed are not looked at one by one: a body is skipped at the speed of memory.
    bool SkipToLineStartingWith(std::string_view prefix);

    // How many mail bodies the readers of one text are inside of: the body reader of a mail
    // hands this reader down to its parts, so the count bounds how deep parts are split.
    unsigned& Nesting() { return m_nesting; }

private:
    static constexpr std::size_t kLineRoom = 65540;

    std::size_t Size() const { return m_text.Size(); }
    std::size_t NextLineStart();
    std::size_t NextBreakFrom(std::size_t from) const;
    std::size_t NextLineStartingWith(char first, std::size_t from, bool& onlyCrLf) const;
    void StandOn(std::size_t lineStart);
    void PassAll();
    void ShowLine(std::size_t start, std::size_t end);

    SharedText m_text;
    mutable std::string m_line;
    // Whether m_line holds the current line yet.
    mutable bool m_lineBuilt = true;
    std::size_t m_lineStart = kNoPosition;
    std::size_t m_breakPos = kNoPosition;
    bool m_brokeBefore = false;
    // The current line in m_text; at the end, the last line, which stays the reader's line.
    std::size_t m_viewStart = 0;
    std::size_t m_viewEnd = 0;
    unsigned m_nesting = 0;
};
