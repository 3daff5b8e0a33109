// basic_b2mailbuf: a string buffer over the whole source text of a mail in the host, either the
// message of a composer window or a stored message. It fetches the source once when it is made;
// a flush hands the buffer's whole text back to the host as the new source.
#pragma once

#include <windows.h>

#include <ios>
#include <sstream>
#include <string>

class BkApi;

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class basic_b2mailbuf : public std::basic_stringbuf<CharT, Traits, Alloc> {
public:
    using string_type = std::basic_string<CharT, Traits, Alloc>;

    enum Attachment { AttachNone = 0, AttachComposer = 1, AttachMessage = 2 };

    // Opened for reading, the buffer holds the host's source; opened for writing (also together
    // with reading), it starts empty and what is written is the whole new source. When the host
    // gives no source the buffer starts empty.
    basic_b2mailbuf(HWND composer, std::ios_base::openmode mode);
    basic_b2mailbuf(const string_type& mailId, std::ios_base::openmode mode);
    // Writes nothing to the host.
    ~basic_b2mailbuf() override = default;

    basic_b2mailbuf(const basic_b2mailbuf&) = delete;
    basic_b2mailbuf& operator=(const basic_b2mailbuf&) = delete;

    // The text not read yet, taken over instead of copied out; the buffer is left empty.
    string_type TakeUnread();

protected:
    // Hands the whole text to the host; fails only when there is no host table to hand it to.
    int sync() override;

private:
    void Open(std::ios_base::openmode mode);
    string_type FetchSource() const;

    BkApi* m_api;
    HWND m_composer = nullptr;
    string_type m_mailId;
    int m_mode = AttachNone;
};

extern template class basic_b2mailbuf<char>;
