// Backing a large text's room with memory before the text is written into it, on two threads:
// most of writing a large mail into fresh room is the system finding and clearing a page at each
// first touch, and two cores do that in about half the time one takes.
#pragma once

#include <cstddef>
#include <string>

namespace b2host {

class PrefaultedRoom final {
public:
    // The pages of the first size characters of text's room (at most its capacity) are backed
    // now, what they hold kept. Below several megabytes the pages are left to the writing.
    static void faultIn(std::string& text, std::size_t size);
};

}  // namespace b2host
