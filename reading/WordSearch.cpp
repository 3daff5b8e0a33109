// WordSearch: a Horspool search for the first m characters of every word at once (m the length of
// the shortest word), which skips ahead by up to m characters; a window whose last character may
// end one of those beginnings is tried against each word in full.
#include "reading/WordSearch.h"

#include <algorithm>

WordSearch::WordSearch(const std::vector<std::string_view>& words) {
    for (const std::string_view word : words)
        if (!word.empty()) m_words.push_back(word);
    if (m_words.empty()) return;
    m_shortest = m_words.front().size();
    for (const std::string_view word : m_words) m_shortest = std::min(m_shortest, word.size());
    m_shift.fill(m_shortest);
    for (const std::string_view word : m_words) {
        for (std::size_t i = 0; i + 1 < m_shortest; ++i) {
            std::size_t& shift = m_shift[static_cast<unsigned char>(word[i])];
            shift = std::min(shift, m_shortest - 1 - i);
        }
        m_ends[static_cast<unsigned char>(word[m_shortest - 1])] = true;
    }
}

bool WordSearch::FoundIn(std::string_view text) const {
    if (m_words.empty()) return false;
    for (std::size_t at = 0; at + m_shortest <= text.size();) {
        const auto last = static_cast<unsigned char>(text[at + m_shortest - 1]);
        if (m_ends[last]) {
            for (const std::string_view word : m_words)
                if (text.substr(at, word.size()) == word) return true;
        }
        at += m_shift[last];
    }
    return false;
}
