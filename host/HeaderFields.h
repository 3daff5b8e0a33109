// The header block of a mail's source and single fields in it, as the host's header getters and
// setters read and write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace b2host {

class HeaderFields final {
public:
    // Everything before the empty line that ends the header (with its last line break).
    static std::string block(std::string_view source);
    // The field's value as written (folds undone, surrounding blanks removed); nullopt if missing.
    static std::optional<std::string> value(std::string_view source, std::string_view name);
    // The source with the field set to value (replacing the first such field, else appended to
    // the header block).
    static std::string withValue(std::string_view source, std::string_view name, std::string_view value);
};

}  // namespace b2host
