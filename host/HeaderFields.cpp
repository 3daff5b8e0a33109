// Header fields of a source text, through the mail model.
#include "HeaderFields.h"

#include <algorithm>

#include "mail/AsciiCase.h"
#include "mail/BkMail.h"

namespace b2host {

namespace {

// True when an entry starts with the name, in any case, and a colon follows at once: "To" finds
// "to: x" but not "Total: x". The size test comes first, so the index stays inside the entry.
bool hasField(BkMail& mail, std::string_view name) {
    const BkMail::Lines& entries = *mail.Headers();
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& entry) {
        return entry.size() > name.size() && entry[name.size()] == ':' && ascii::StartsWithNoCase(entry, name);
    });
}

}  // namespace

std::string HeaderFields::block(std::string_view source) {
    BkMail mail;
    mail.Parse(std::string(source), "");
    std::string out;
    for (const std::string& entry : *mail.Headers()) {
        out += entry;
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> HeaderFields::value(std::string_view source, std::string_view name) {
    BkMail mail;
    mail.Parse(std::string(source), "");
    // Tells a missing field, nullopt, from one that is there but empty, which gives an empty
    // string.
    if (!hasField(mail, name)) return std::nullopt;
    std::string value = mail.GetHeader(std::string(name));
    std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
    // For a value of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole
    // value goes.
    value.erase(value.find_last_not_of(" \t") + 1);
    return value;
}

std::string HeaderFields::withValue(std::string_view source, std::string_view name, std::string_view value) {
    BkMail mail;
    mail.Parse(std::string(source), "");
    mail.SetHeader(std::string(name), std::string(value));
    return mail.ToString();
}

}  // namespace b2host
