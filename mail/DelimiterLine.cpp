// DelimiterLine: a delimiter line is used only with the boundary it was read with.
#include "mail/DelimiterLine.h"

DelimiterLine::DelimiterLine(std::string_view line, std::size_t boundarySize)
    : m_line(line), m_boundarySize(boundarySize) {}

std::string_view DelimiterLine::For(std::string_view boundary) const {
    const bool readWith = !m_line.empty() && boundary.size() == m_boundarySize &&
                          std::string_view(m_line).substr(2, m_boundarySize) == boundary;
    return readWith ? std::string_view(m_line) : std::string_view();
}
