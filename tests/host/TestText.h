// Helpers of the host tests: UTF-8 literals turned into the code page a case needs.
#pragma once

#include <string>
#include <string_view>

#include "Iconv.h"

namespace b2host::test {

inline std::string inCharset(std::string_view utf8, const std::string& charset) {
    return *Iconv(charset, "UTF-8").convert(utf8);
}

}  // namespace b2host::test
