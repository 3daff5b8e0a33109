// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// DelimiterLine: a delimiter line is used only with the boundary it was read with.
#include "reference/DelimiterLine.h"

namespace reference {

DelimiterLine::DelimiterLine(std::string_view line, std::size_t boundarySize)
    : m_line(line), m_boundarySize(boundarySize) {}

std::string_view DelimiterLine::For(std::string_view boundary) const {
    const bool readWith = !m_line.empty() && boundary.size() == m_boundarySize &&
                          std::string_view(m_line).substr(2, m_boundarySize) == boundary;
    return readWith ? std::string_view(m_line) : std::string_view();
}

}  // namespace reference
