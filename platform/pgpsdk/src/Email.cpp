// E-mail addresses of user IDs.
#include "Email.h"

#include <algorithm>

namespace pgpsdk {

// Takes the address out of a user ID and lowers only A to Z, so results do not depend on the
// locale.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return lower;
}

std::string emailOf(std::string_view userId) {
    // The last bracket counts: "A <x> <a@b>" gives "a@b". What stands between the brackets is not
    // checked for an "@".
    const auto open = userId.rfind('<');
    if (open != std::string_view::npos) {
        const auto close = userId.find('>', open);
        if (close == std::string_view::npos) return {};
        return lowerAscii(userId.substr(open + 1, close - open - 1));
    }
    const bool bare = userId.find('@') != std::string_view::npos &&
                      userId.find_first_of(" \t()\"") == std::string_view::npos;
    return bare ? lowerAscii(userId) : std::string();
}

}  // namespace pgpsdk
