// Header fields of a source text, read and replaced without touching anything else of the mail.
#include "HeaderFields.h"

#include <strings.h>

#include <vector>

namespace b2host {

namespace {

struct Field {
    size_t begin;  // first byte of the field's first line
    size_t end;    // after the line break of its last line
};

size_t lineEnd(std::string_view s, size_t from) {
    const size_t lf = s.find('\n', from);
    return lf == std::string_view::npos ? s.size() : lf + 1;
}

bool isBlankLine(std::string_view line) { return line == "\n" || line == "\r\n" || line.empty(); }

// The header's fields in order, and where the header block ends.
std::vector<Field> fieldsOf(std::string_view s, size_t& blockEnd) {
    std::vector<Field> fields;
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t end = lineEnd(s, pos);
        const std::string_view line = s.substr(pos, end - pos);
        if (isBlankLine(line)) break;
        if ((line[0] == ' ' || line[0] == '\t') && !fields.empty()) {
            fields.back().end = end;
        } else {
            fields.push_back({pos, end});
        }
        pos = end;
    }
    blockEnd = pos;
    return fields;
}

bool hasName(std::string_view s, const Field& f, std::string_view name) {
    const std::string_view text = s.substr(f.begin, f.end - f.begin);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view fieldName = text.substr(0, colon);
    while (!fieldName.empty() && (fieldName.back() == ' ' || fieldName.back() == '\t')) fieldName.remove_suffix(1);
    return fieldName.size() == name.size() && ::strncasecmp(fieldName.data(), name.data(), name.size()) == 0;
}

std::string_view lineBreakOf(std::string_view s) {
    const size_t lf = s.find('\n');
    return lf != std::string_view::npos && lf > 0 && s[lf - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

std::string HeaderFields::block(std::string_view source) {
    size_t blockEnd = 0;
    fieldsOf(source, blockEnd);
    return std::string(source.substr(0, blockEnd));
}

std::optional<std::string> HeaderFields::value(std::string_view source, std::string_view name) {
    size_t blockEnd = 0;
    for (const Field& f : fieldsOf(source, blockEnd)) {
        if (!hasName(source, f, name)) continue;
        const std::string_view text = source.substr(f.begin, f.end - f.begin);
        std::string value;
        for (char c : text.substr(text.find(':') + 1)) {
            if (c != '\r' && c != '\n') value += c;
        }
        const size_t first = value.find_first_not_of(" \t");
        const size_t last = value.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
    }
    return std::nullopt;
}

std::string HeaderFields::withValue(std::string_view source, std::string_view name, std::string_view value) {
    size_t blockEnd = 0;
    const auto fields = fieldsOf(source, blockEnd);
    const std::string line = std::string(name) + ": " + std::string(value) + std::string(lineBreakOf(source));
    for (const Field& f : fields) {
        if (hasName(source, f, name)) {
            return std::string(source.substr(0, f.begin)) + line + std::string(source.substr(f.end));
        }
    }
    return std::string(source.substr(0, blockEnd)) + line + std::string(source.substr(blockEnd));
}

}  // namespace b2host
