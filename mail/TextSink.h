// TextSink: where a mail is written: a string it is appended to, or only a count of its size, so
// that one walk of the mail measures the text and a second writes it into room made once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextSink {
public:
    // Counts only.
    TextSink() = default;
    explicit TextSink(std::string& out) : m_out(&out) {}

    TextSink& operator+=(std::string_view piece) {
        if (m_out != nullptr)
            m_out->append(piece);
        else
            m_size += piece.size();
        return *this;
    }
    std::size_t Size() const { return m_size; }

private:
    std::string* m_out = nullptr;
    std::size_t m_size = 0;
};
