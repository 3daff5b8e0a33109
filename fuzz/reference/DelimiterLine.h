// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// DelimiterLine: a boundary delimiter line as it stood in the text read, kept so that what follows
// the boundary on it (blanks, a longer word) is written back as read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reference {

class DelimiterLine {
public:
    DelimiterLine() = default;
    // line begins with "--" and a boundary of boundarySize characters.
    DelimiterLine(std::string_view line, std::size_t boundarySize);

    bool Empty() const { return m_line.empty(); }
    // The line as read while boundary is the one it was read with; otherwise empty. A line that
    // merely begins with "--" and the boundary (read with a longer one, or with a shorter one and
    // more text) is no delimiter line of it.
    std::string_view For(std::string_view boundary) const;

private:
    std::string m_line;
    std::size_t m_boundarySize = 0;
};

}  // namespace reference
