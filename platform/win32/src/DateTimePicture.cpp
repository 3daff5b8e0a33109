// Writing date and time pictures.
#include "DateTimePicture.h"

namespace win32 {

namespace {

// The one language tested for; every other value takes the en-US branch.
constexpr LANGID kJapanese = 0x411;

// Pads with zeros on the left and never shortens: 7 with two digits is "07", while 123 stays
// "123".
std::string number(unsigned value, size_t digits) {
    std::string text = std::to_string(value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

}  // namespace

std::string_view DateTimePicture::shortDate() const {
    return m_language == kJapanese ? "yyyy/M/d" : "M/d/yyyy";
}

std::string_view DateTimePicture::time() const {
    return m_language == kJapanese ? "H:mm:ss" : "h:mm:ss tt";
}

std::optional<std::string> DateTimePicture::formatDate(const SYSTEMTIME& date, std::string_view picture) const {
    // Only these letters are elements here, so an 'H' in a date picture is copied as plain text.
    return format(date, picture, "dMy");
}

std::optional<std::string> DateTimePicture::formatTime(const SYSTEMTIME& time, std::string_view picture) const {
    return format(time, picture, "hHmst");
}

// Runs of one of `letters` are elements; text in single quotes ('' for a quote) and every other
// character are copied.
std::optional<std::string> DateTimePicture::format(const SYSTEMTIME& when, std::string_view picture,
                                                   std::string_view letters) const {
    std::string text;
    for (size_t at = 0; at < picture.size();) {
        const char c = picture[at];
        if (c == '\'') {
            ++at;
            while (at < picture.size()) {
                if (picture[at] == '\'') {
                    // A doubled quote inside quoted text stands for one quote, so '''' writes a
                    // single '. This is checked before the closing quote, which would otherwise
                    // end the text too early. Text without a closing quote runs to the end of the
                    // picture.
                    if (at + 1 < picture.size() && picture[at + 1] == '\'') {
                        text += '\'';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                text += picture[at++];
            }
        } else if (letters.find(c) != std::string_view::npos) {
            size_t count = 1;
            while (at + count < picture.size() && picture[at + count] == c) ++count;
            const auto part = element(when, c, count);
            // One unsupported element fails the whole picture; the text built so far is dropped.
            if (!part) return std::nullopt;
            text += *part;
            at += count;
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}

std::optional<std::string> DateTimePicture::element(const SYSTEMTIME& when, char letter, size_t count) const {
    // Longer runs still pad to two digits: for hour 9, "H" gives 9 and both "HH" and "HHH" give
    // 09.
    const size_t digits = count >= 2 ? 2 : 1;
    switch (letter) {
        case 'd':
            if (count > 2) return std::nullopt;
            return number(when.wDay, digits);
        case 'M':
            if (count > 2) return std::nullopt;
            return number(when.wMonth, digits);
        case 'y':
            // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
            return count <= 2 ? number(when.wYear % 100, digits) : number(when.wYear, 4);
        case 'h':
            // The 12-hour clock has no zero: hours 0 and 12 both give 12, and 13 gives 1.
            return number(when.wHour % 12 == 0 ? 12 : when.wHour % 12, digits);
        case 'H':
            return number(when.wHour, digits);
        case 'm':
            return number(when.wMinute, digits);
        case 's':
            return number(when.wSecond, digits);
        case 't': {
            const bool morning = when.wHour < 12;
            const std::string marker = m_language == kJapanese ? (morning ? "午前" : "午後") : (morning ? "AM" : "PM");
            // One 't' is the marker's first character (three bytes of UTF-8 for the Japanese one).
            return count == 1 ? marker.substr(0, m_language == kJapanese ? 3 : 1) : marker;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace win32
