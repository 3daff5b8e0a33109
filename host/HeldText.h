// Replacing a large text the host holds (a mail's source) without holding the old and the new
// one at once.
#pragma once

#include <string>
#include <string_view>

namespace b2host {

class HeldText final {
public:
    // Whether text lies inside held's characters (or is its end): it goes when held changes.
    static bool within(std::string_view text, const std::string& held);
    // held becomes text: in held's own room when it fits (no new memory to fault in), else in new
    // room taken once the old room is given back, backed before the copy (PrefaultedRoom). text
    // may lie inside held.
    static void replace(std::string& held, std::string_view text);
    // held empty, its room given back.
    static void release(std::string& held);
};

}  // namespace b2host
