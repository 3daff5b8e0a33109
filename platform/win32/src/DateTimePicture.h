// Date and time pictures as Win32 writes them ("M/d/yyyy", "h:mm:ss tt"), for en-US and ja-JP:
// the default short date and time pictures of each, and the text of a picture for a SYSTEMTIME,
// in UTF-8. Day and month names (ddd, MMM and longer) and eras are not supported.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

class DateTimePicture final {
public:
    // 0x409 or 0x411.
    explicit DateTimePicture(LANGID language) : m_language(language) {}

    std::string_view shortDate() const;
    std::string_view time() const;
    // nullopt for a picture with an element that is not supported.
    std::optional<std::string> formatDate(const SYSTEMTIME& date, std::string_view picture) const;
    std::optional<std::string> formatTime(const SYSTEMTIME& time, std::string_view picture) const;

private:
    std::optional<std::string> format(const SYSTEMTIME& when, std::string_view picture, std::string_view letters) const;
    std::optional<std::string> element(const SYSTEMTIME& when, char letter, size_t count) const;

    LANGID m_language;
};

}  // namespace win32
