// The header block of a mail's source and single fields in it, as the host's header getters and
// setters read and write them: read by the plug-in's mail model, so that the host and the
// plug-in take the same fields from a mail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace b2host {

class HeaderFields final {
public:
    // The header's fields as written, each with its folds and a CR LF, up to the empty line
    // that ends the header.
    static std::string block(std::string_view source);
    // The value of the first field of that name (ignoring case) with one: folds undone,
    // surrounding blanks removed; nullopt when the mail has no such field.
    static std::optional<std::string> value(std::string_view source, std::string_view name);
    // The mail with the first field of that name set to value, else with the field appended to
    // the header; an empty value removes the field. The rest of a CR LF mail is kept byte for
    // byte.
    static std::string withValue(std::string_view source, std::string_view name, std::string_view value);
};

}  // namespace b2host
