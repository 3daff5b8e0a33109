// Shapes of a mail that the plug-in's mail model and the host's MIME reader read differently.
#include "reading/AmbiguousStructure.h"

#include <string>
#include <string_view>
#include <vector>

#include "mail/AsciiCase.h"
#include "mail/BkMail.h"

namespace {

constexpr std::string_view kContentType = "content-type";

// A field name as RFC 5322 has it: printable ASCII but the colon.
bool IsNameCharacter(char c) {
    return c > ' ' && c < 0x7f && c != ':';
}

// A CR that does not begin the CR LF of a fold, which the model takes as a line break and the
// host does not, or a NUL, at which the model's reading of a Content-Type stops.
bool HasLoneCrOrNul(std::string_view entry) {
    for (std::size_t at = entry.find_first_of(std::string_view("\r\0", 2)); at != std::string_view::npos;
         at = entry.find_first_of(std::string_view("\r\0", 2), at + 1)) {
        if (entry.substr(at, 2) != "\r\n") return true;
    }
    return false;
}

// What the host takes the entry's field name to be: the text before the colon, less the
// blanks before the colon that it tolerates; empty when the entry is no field.
std::string_view FieldName(std::string_view entry, bool& blanksBeforeColon) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return {};
    std::string_view name = entry.substr(0, colon);
    const std::size_t end = name.find_last_not_of(" \t");
    blanksBeforeColon = end != std::string_view::npos && end + 1 < name.size();
    name = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
    for (const char c : name) {
        if (!IsNameCharacter(c)) return {};
    }
    return name;
}

// The boundary parameter appears more than once, or the value holds what only one of the two
// readers takes apart: a comment or a parameter in RFC 2231 form outside quotes, a quoted-pair.
bool HasUnclearParameters(std::string_view value) {
    bool quoted = false;
    std::size_t boundaries = 0;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted ? c == '\\' : c == '(' || c == '*') {
            return true;
        } else if (!quoted && (at == 0 || !IsNameCharacter(value[at - 1]) || value[at - 1] == ';') &&
                   ascii::StartsWithNoCase(value.substr(at), "boundary")) {
            ++boundaries;
        }
    }
    return boundaries > 1;
}

// The "From " line that begins a mail in an mbox file, which both readers pass over.
bool IsMboxSeparator(std::string_view entry) {
    return entry.starts_with("From ");
}

bool HasUnclearHeaders(BkMail& part) {
    std::size_t contentTypes = 0;
    bool first = true;
    for (const std::string& entry : *part.Headers()) {
        if (first && IsMboxSeparator(entry)) continue;
        if (HasLoneCrOrNul(entry)) return true;
        bool blanksBeforeColon = false;
        const std::string_view name = FieldName(entry, blanksBeforeColon);
        // A block that does not begin with a field is no header block to the host. A line that
        // is no field further down is passed over by both.
        if (name.empty() && first) return true;
        first = false;
        if (!ascii::EqualNoCase(name, kContentType)) continue;
        if (blanksBeforeColon || ++contentTypes > 1) return true;
        if (HasUnclearParameters(std::string_view(entry).substr(entry.find(':') + 1))) return true;
    }
    // A type or subtype that the model reads as empty: folded within "type/subtype", say, which
    // the host joins.
    return contentTypes == 1 && (part.ContentType().empty() || part.ContentSubtype().empty());
}

// What follows "--" and the boundary on a delimiter line: only blanks, after "--" on the
// closing line. The model splits at any line that begins with them.
bool IsPlainDelimiter(std::string_view line, std::size_t boundarySize, bool closing) {
    std::string_view rest = line.substr(2 + boundarySize);
    if (closing) {
        if (!rest.starts_with("--")) return false;
        rest.remove_prefix(2);
    }
    return rest.find_first_not_of(" \t") == std::string_view::npos;
}

bool HasUnclearDelimiters(const BkMail& part) {
    const std::string& boundary = part.Boundary();
    if (boundary.empty()) return false;
    for (const BkMail* child = part.FirstPart(); child; child = child->NextPart()) {
        const std::string_view opening = child->Multipart().OpeningLine().For(boundary);
        if (!opening.empty() && !IsPlainDelimiter(opening, boundary.size(), false)) return true;
    }
    const std::string_view closing = part.Multipart().ClosingLine().For(boundary);
    return !closing.empty() && !IsPlainDelimiter(closing, boundary.size(), true);
}

}  // namespace

bool HasAmbiguousStructure(BkMail& mail) {
    std::vector<BkMail*> open{&mail};
    while (!open.empty()) {
        BkMail* part = open.back();
        open.pop_back();
        if (HasUnclearHeaders(*part) || HasUnclearDelimiters(*part)) return true;
        for (BkMail* child = part->FirstPart(); child; child = child->NextPart()) open.push_back(child);
    }
    return false;
}
