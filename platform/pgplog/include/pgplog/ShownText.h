// How a text that comes from a mail is shown on a terminal or written to PGP's log: every control
// character but TAB becomes '?', so that the text can neither forge a log entry nor move a
// terminal's cursor, clear its screen or rewrite what it shows. 8-bit bytes pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace pgplog {

constexpr bool IsReplacedControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

inline std::string ShownText(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (IsReplacedControl(static_cast<unsigned char>(c))) c = '?';
    return shown;
}

}  // namespace pgplog
