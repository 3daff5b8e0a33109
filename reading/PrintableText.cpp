// Texts for one line of a report.
#include "reading/PrintableText.h"

#include <array>

namespace {

bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t') || c == 0x7f;
}

// The UTF-8 forms of the characters that end a line or steer the direction of what follows:
// LRM, RLM, LINE and PARAGRAPH SEPARATOR, the embeddings and overrides LRE to RLO, the isolates
// LRI to PDI, and ARABIC LETTER MARK. NEL is one of the C1 controls, which are taken as a whole.
constexpr std::array<std::string_view, 14> kSteering = {
    "\xe2\x80\x8e", "\xe2\x80\x8f", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaa", "\xe2\x80\xab",
    "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x81\xa7", "\xe2\x81\xa8",
    "\xe2\x81\xa9", "\xd8\x9c"};

// The length of the steering character or C1 control that text begins with; 0 for none.
std::size_t SteeringLength(std::string_view text) {
    if (text.size() >= 2 && text[0] == '\xc2' && static_cast<unsigned char>(text[1]) >= 0x80 &&
        static_cast<unsigned char>(text[1]) <= 0x9f) {
        return 2;
    }
    for (const std::string_view steering : kSteering) {
        if (text.starts_with(steering)) return steering.size();
    }
    return 0;
}

// The length of the blank character that text begins with (SPACE, TAB, NO-BREAK SPACE, the
// spaces EN QUAD to HAIR SPACE, the narrow and the mathematical space, IDEOGRAPHIC SPACE); 0 for
// none.
std::size_t BlankLength(std::string_view text) {
    if (text.starts_with(' ') || text.starts_with('\t')) return 1;
    if (text.starts_with("\xc2\xa0")) return 2;
    if (text.size() >= 3 && text.starts_with("\xe2\x80") && static_cast<unsigned char>(text[2]) <= 0x8a) return 3;
    for (const std::string_view blank : {"\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"}) {
        if (text.starts_with(blank)) return blank.size();
    }
    return 0;
}

// The length of the run of blanks that text begins with, and how many blanks it holds.
std::size_t BlankRun(std::string_view text, std::size_t& blanks) {
    std::size_t length = 0;
    blanks = 0;
    for (std::size_t next; (next = BlankLength(text.substr(length))) != 0; length += next) ++blanks;
    return length;
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string printable(text);
    for (char& c : printable) {
        if (IsControl(static_cast<unsigned char>(c))) c = '?';
    }
    return printable;
}

std::string PrintableUserId(std::string_view userId) {
    std::string printable;
    printable.reserve(userId.size());
    for (std::size_t at = 0; at < userId.size();) {
        std::size_t blanks = 0;
        if (const std::size_t run = BlankRun(userId.substr(at), blanks); run != 0) {
            // A run of blanks as one: a line that runs on wide enough wraps, and what follows
            // the run would stand at the start of a line of its own.
            printable += blanks == 1 ? userId.substr(at, run) : std::string_view(" ");
            at += run;
        } else if (const std::size_t length = SteeringLength(userId.substr(at)); length != 0) {
            printable += '?';
            at += length;
        } else {
            printable += IsControl(static_cast<unsigned char>(userId[at])) ? '?' : userId[at];
            ++at;
        }
    }
    return printable;
}
