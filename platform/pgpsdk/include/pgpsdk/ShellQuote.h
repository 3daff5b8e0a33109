// A path or word for a command line that the user is told to run: in single quotes, so that no
// byte of it is read by the shell.
#pragma once

#include <string>
#include <string_view>

namespace pgpsdk {

inline std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace pgpsdk
