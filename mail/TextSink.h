// TextSink: where a mail is written: a string it is appended to, only a count of its size, so
// that one walk of the mail measures the text and a second writes it into room made once, a
// text it is compared with, so that a mail can be found to write a text it was read from without
// writing anything, or a reader handed each piece, so that a mail can be searched without being
// written.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TextSink {
public:
    struct Compare {};

    // Counts only.
    TextSink() = default;
    explicit TextSink(std::string& out) : m_out(&out) {}
    TextSink(std::string_view expected, Compare) : m_expected(expected), m_comparing(true) {}
    explicit TextSink(const std::function<void(std::string_view)>& reader) : m_reader(&reader) {}

    TextSink& operator+=(std::string_view piece) {
        if (m_out != nullptr) {
            m_out->append(piece);
            return *this;
        }
        if (m_reader != nullptr) (*m_reader)(piece);
        if (m_comparing && m_same) m_same = m_size <= m_expected.size() && m_expected.substr(m_size, piece.size()) == piece;
        m_size += piece.size();
        return *this;
    }
    std::size_t Size() const { return m_size; }
    // Whether what was written is exactly the expected text.
    bool Matches() const { return m_comparing && m_same && m_size == m_expected.size(); }

private:
    std::string* m_out = nullptr;
    const std::function<void(std::string_view)>* m_reader = nullptr;
    std::size_t m_size = 0;
    std::string_view m_expected;
    bool m_comparing = false;
    bool m_same = true;
};
