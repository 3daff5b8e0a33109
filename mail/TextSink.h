// TextSink: where a mail is written: a string it is appended to, only a count of its size, so
// that one walk of the mail measures the text and a second writes it into room made once, or a
// reader handed each piece, so that a mail can be searched or compared without being written.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TextSink {
public:
    // Counts only.
    TextSink() = default;
    explicit TextSink(std::string& out) : m_out(&out) {}
    explicit TextSink(const std::function<void(std::string_view)>& reader) : m_reader(&reader) {}

    TextSink& operator+=(std::string_view piece) {
        if (m_out != nullptr) {
            m_out->append(piece);
            return *this;
        }
        if (m_reader != nullptr) (*m_reader)(piece);
        m_size += piece.size();
        return *this;
    }
    std::size_t Size() const { return m_size; }

private:
    std::string* m_out = nullptr;
    const std::function<void(std::string_view)>* m_reader = nullptr;
    std::size_t m_size = 0;
};
