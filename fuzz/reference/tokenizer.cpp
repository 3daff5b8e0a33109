// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// tokenizer: tokens of a header value; runs of separators are skipped as one.
#include "reference/tokenizer.h"

namespace reference {

tokenizer::tokenizer(std::string text, std::string separators)
    : m_text(std::move(text)), m_separators(std::move(separators)), m_tokenEnd(0) {
    m_token.reserve(8);
    ++*this;
}

// Sets the token that starts at start (no position: none is left) with the separators in force.
void tokenizer::TakeTokenAt(std::size_t start) {
    m_tokenStart = start;
    if (start == kNoPosition) {
        m_token.clear();
        m_tokenEnd = kNoPosition;
        return;
    }
    m_tokenEnd = m_text.find_first_of(m_separators, start);
    m_token.assign(m_text, start, m_tokenEnd == kNoPosition ? kNoPosition : m_tokenEnd - start);
}

tokenizer& tokenizer::operator++() {
    if (m_tokenEnd == kNoPosition) {
        m_tokenStart = kNoPosition;
        return *this;
    }
    TakeTokenAt(m_text.find_first_not_of(m_separators, m_tokenEnd));
    return *this;
}

tokenizer& tokenizer::NextWith(const std::string& separators) {
    if (m_tokenEnd == kNoPosition) {
        m_separators = separators;
        m_tokenStart = kNoPosition;
        return *this;
    }
    const std::size_t start = m_text.find_first_not_of(m_separators, m_tokenEnd);
    if (start != kNoPosition) m_separators = separators;
    TakeTokenAt(start);
    return *this;
}

}  // namespace reference
