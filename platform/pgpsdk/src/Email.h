// The e-mail address of a user ID, as the e-mail filter compares it (case-insensitively).
#pragma once

#include <string>
#include <string_view>

namespace pgpsdk {

std::string lowerAscii(std::string_view text);

// "Name (comment) <a@b>" gives "a@b"; a bare address gives itself; otherwise empty. Lower case.
std::string emailOf(std::string_view userId);

}  // namespace pgpsdk
