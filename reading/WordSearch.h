// WordSearch: whether any of several long words occurs in a large text, in one pass over the text
// however many the words are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WordSearch final {
public:
    // The words must outlive the search; empty words are left out.
    explicit WordSearch(const std::vector<std::string_view>& words);

    bool FoundIn(std::string_view text) const;

    // The same search over a text given piece by piece, in order: a word may stand across pieces.
    class Reader final {
    public:
        explicit Reader(const WordSearch& search) : m_search(search) {}
        void Read(std::string_view piece);
        bool Found() const { return m_found; }

    private:
        const WordSearch& m_search;
        // The end of what was read, one character shorter than the longest word.
        std::string m_tail;
        bool m_found = false;
    };

private:
    bool WordAt(std::string_view text, std::size_t at) const;

    std::vector<std::string_view> m_words;
    std::size_t m_shortest = 0;
    std::size_t m_longest = 0;
    // By the last two characters of the window: how far it may move on; 0 where a word may
    // begin at the window.
    std::array<std::uint8_t, 256 * 256> m_shift{};
};
