// basic_b2mailstream: a standard input/output stream over the source text of a mail in the host
// (a composer's message or a stored message), through one basic_b2mailbuf. Flushing it writes
// the stream's whole text to the host; destroying it writes nothing.
#pragma once

#include <windows.h>

#include <istream>
#include <string>

#include "mail/basic_b2mailbuf.h"

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class basic_b2mailstream : public std::basic_iostream<CharT, Traits> {
public:
    using buffer_type = basic_b2mailbuf<CharT, Traits, Alloc>;

    basic_b2mailstream(HWND composer, std::ios_base::openmode mode)
        : std::basic_iostream<CharT, Traits>(nullptr), m_buffer(composer, mode) {
        this->init(&m_buffer);
    }
    basic_b2mailstream(const typename buffer_type::string_type& mailId, std::ios_base::openmode mode)
        : std::basic_iostream<CharT, Traits>(nullptr), m_buffer(mailId, mode) {
        this->init(&m_buffer);
    }

    basic_b2mailstream(const basic_b2mailstream&) = delete;
    basic_b2mailstream& operator=(const basic_b2mailstream&) = delete;

    buffer_type* rdbuf() const { return const_cast<buffer_type*>(&m_buffer); }

private:
    buffer_type m_buffer;
};

using b2mailbuf = basic_b2mailbuf<char>;
using b2mailstream = basic_b2mailstream<char>;

class BkMail;
class PgpMail;

// Reads the rest of the stream as one mail, as the istream reader of BkMail does (white space
// skipped, the end state set, the fail state when nothing was read), but takes the host's text
// over from the buffer instead of copying it, so that a large mail is read without a second
// copy of its source.
b2mailstream& operator>>(b2mailstream& in, BkMail& mail);
// The same for the mail of a job, which keeps the text as its source (PgpMail::ReadSource).
b2mailstream& operator>>(b2mailstream& in, PgpMail& mail);
