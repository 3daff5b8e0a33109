// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// LineReader: an input iterator over the lines of a mail text. A line break is CR LF, a lone CR
// or a lone LF; a break at the very start of the text is dropped.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace reference {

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
    explicit LineReader(std::string text);
    virtual ~LineReader() = default;

    LineReader(const LineReader&) = default;
    LineReader& operator=(const LineReader&) = default;

    // The current line as a string, copied into the line's room when first asked for.
    const std::string& operator*() const;
    const std::string* operator->() const { return &**this; }
    // The current line, read in place: a mail copies its lines from here straight into its own
    // lists, so that each line is built once, with an allocation of its own size.
    std::string_view View() const {
        if (m_lineStart == kNoPosition) return m_line;
        const std::size_t end = m_breakPos == kNoPosition ? m_text.size() : m_breakPos;
        return std::string_view(m_text.data() + m_lineStart, end - m_lineStart);
    }
    LineReader& operator++();

    bool operator==(const LineReader& other) const {
        return m_lineStart == other.m_lineStart && m_breakPos == other.m_breakPos &&
               m_brokeBefore == other.m_brokeBefore;
    }

    // How many mail bodies the readers of one text are inside of: the body reader of a mail
    // hands this reader down to its parts, so the count bounds how deep parts are split.
    unsigned& Nesting() { return m_nesting; }

private:
    static constexpr std::size_t kLineRoom = 65540;

    void BuildLine() const;
    std::size_t NextLineStart();
    std::size_t NextBreakFrom(std::size_t from) const;

    std::string m_text;
    mutable std::string m_line;
    // Whether m_line holds the current line yet.
    mutable bool m_lineBuilt = true;
    std::size_t m_lineStart = kNoPosition;
    std::size_t m_breakPos = kNoPosition;
    bool m_brokeBefore = false;
    unsigned m_nesting = 0;
};

}  // namespace reference
