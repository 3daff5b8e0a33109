// AddressTokenizer: the addresses of a recipient list as the host serializes it, separated by
// "," or ";". Bytes are in the mail's own character set: a lead byte of a double-byte character
// (of the ANSI code page) always takes the next byte with it, which is then never read as a
// separator, quote, bracket or parenthesis.
#pragma once

#include <cstddef>
#include <string>

class AddressTokenizer final {
public:
    static constexpr std::size_t kMaxAddress = 255;

    // The first address token of text, or with null the next token of the text given last; null
    // when no token is left. Tokens are cut in place: a terminator goes over each separator and
    // over the blanks that end a token. The position is kept for the whole process, so one text
    // is tokenized at a time: every caller runs on the worker thread.
    static char* NextAddress(char* text);

    // The bare address of one token, without display name or comments, cut to kMaxAddress bytes.
    static std::string SplitAddress(const char* token);

private:
    static char* s_position;
};
