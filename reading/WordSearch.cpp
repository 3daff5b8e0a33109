// WordSearch: a Horspool search for the first m characters of every word at once (m the length of
// the shortest word), which skips ahead by up to m - 1 characters. The skip is told by the last two
// characters of the window, not the last one alone: in prose every letter ends some stretch of a
// word's beginning, while few pairs of letters do, so the skips stay long. A window whose last two
// characters may end those beginnings is tried against each word in full.
#include "reading/WordSearch.h"

#include <algorithm>

namespace {

std::size_t PairIndex(char first, char second) {
    return static_cast<std::size_t>(static_cast<unsigned char>(first)) * 256 + static_cast<unsigned char>(second);
}

}  // namespace

WordSearch::WordSearch(const std::vector<std::string_view>& words) {
    for (const std::string_view word : words)
        if (!word.empty()) m_words.push_back(word);
    if (m_words.empty()) return;
    m_shortest = m_words.front().size();
    for (const std::string_view word : m_words) {
        m_shortest = std::min(m_shortest, word.size());
        m_longest = std::max(m_longest, word.size());
    }
    // A pair that no word's beginning holds may still have its second character begin a word.
    // Skips beyond the table's range are cut short, which only costs a few more steps.
    m_shift.fill(static_cast<std::uint8_t>(std::min<std::size_t>(m_shortest - 1, 255)));
    for (const std::string_view word : m_words) {
        for (std::size_t i = 0; i + 2 <= m_shortest; ++i) {
            std::uint8_t& shift = m_shift[PairIndex(word[i], word[i + 1])];
            shift = static_cast<std::uint8_t>(std::min<std::size_t>(shift, m_shortest - 2 - i));
        }
    }
}

bool WordSearch::WordAt(std::string_view text, std::size_t at) const {
    return std::any_of(m_words.begin(), m_words.end(),
                       [&](std::string_view word) { return text.substr(at, word.size()) == word; });
}

bool WordSearch::FoundIn(std::string_view text) const {
    if (m_words.empty() || text.size() < m_shortest) return false;
    // A word of one character has no pair to skip by.
    if (m_shortest == 1) {
        for (std::size_t at = 0; at < text.size(); ++at)
            if (WordAt(text, at)) return true;
        return false;
    }
    for (std::size_t at = 0; at + m_shortest <= text.size();) {
        const std::size_t shift = m_shift[PairIndex(text[at + m_shortest - 2], text[at + m_shortest - 1])];
        if (shift == 0) {
            if (WordAt(text, at)) return true;
            ++at;
        } else {
            at += shift;
        }
    }
    return false;
}

// A word that ends within the piece's first m_longest - 1 characters and begins before the piece
// lies within the tail and those characters; any other lies within the piece.
void WordSearch::Reader::Read(std::string_view piece) {
    if (m_found || m_search.m_words.empty() || piece.empty()) return;
    const std::size_t keep = m_search.m_longest - 1;
    if (!m_tail.empty()) {
        std::string joined = m_tail;
        joined.append(piece.substr(0, keep));
        m_found = m_search.FoundIn(joined);
    }
    m_found = m_found || m_search.FoundIn(piece);
    if (piece.size() >= keep) {
        m_tail.assign(piece.substr(piece.size() - keep));
    } else {
        m_tail.append(piece);
        if (m_tail.size() > keep) m_tail.erase(0, m_tail.size() - keep);
    }
}
