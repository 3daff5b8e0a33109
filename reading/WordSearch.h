// WordSearch: whether any of several long words occurs in a large text, in one pass over the text
// however many the words are.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

class WordSearch final {
public:
    // The words must outlive the search; empty words are left out.
    explicit WordSearch(const std::vector<std::string_view>& words);

    bool FoundIn(std::string_view text) const;

private:
    std::vector<std::string_view> m_words;
    std::size_t m_shortest = 0;
    std::array<std::size_t, 256> m_shift{};
    std::array<bool, 256> m_ends{};
};
