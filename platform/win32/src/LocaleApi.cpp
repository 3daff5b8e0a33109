// The user's language and ANSI code page, the local time, and short dates and times as en-US and
// ja-JP write them.
#include <windows.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "AnsiConverter.h"
#include "DateTimePicture.h"
#include "Guard.h"
#include "LayerSettings.h"

extern "C" UINT WINAPI GetACP(void) {
    return win32::LayerSettings::instance().ansiCodePage();
}

// Code page 932 (Shift_JIS) leads its double-byte characters with 0x81-0x9F and 0xE0-0xFC; 1252
// has none.
extern "C" BOOL WINAPI IsDBCSLeadByte(BYTE TestChar) {
    if (win32::LayerSettings::instance().ansiCodePage() != 932) return FALSE;
    return (TestChar >= 0x81 && TestChar <= 0x9F) || (TestChar >= 0xE0 && TestChar <= 0xFC);
}

extern "C" LANGID WINAPI GetUserDefaultLangID(void) {
    return win32::LayerSettings::instance().userLanguage();
}

extern "C" LCID WINAPI GetUserDefaultLCID(void) {
    return MAKELCID(win32::LayerSettings::instance().userLanguage(), SORT_DEFAULT);
}

extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    *lpSystemTime = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                               static_cast<WORD>(local.tm_wday), static_cast<WORD>(local.tm_mday),
                               static_cast<WORD>(local.tm_hour), static_cast<WORD>(local.tm_min),
                               static_cast<WORD>(local.tm_sec), static_cast<WORD>(now.tv_nsec / 1000000)};
}

namespace {

// The language of a locale the formatters know: the user's default (0x400, or the system's, 0x800),
// en-US or ja-JP. Anything else is none.
std::optional<LANGID> languageOf(LCID locale) {
    const auto language = static_cast<LANGID>(locale & 0xFFFF);
    if (language == LOCALE_USER_DEFAULT || language == LOCALE_SYSTEM_DEFAULT)
        return win32::LayerSettings::instance().userLanguage();
    if (language == 0x409 || language == 0x411) return language;
    return std::nullopt;
}

bool validDate(const SYSTEMTIME& date) {
    static const WORD days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.wYear < 1601 || date.wYear > 30827 || date.wMonth < 1 || date.wMonth > 12 || date.wDay < 1) return false;
    const bool leap = (date.wYear % 4 == 0 && date.wYear % 100 != 0) || date.wYear % 400 == 0;
    return date.wDay <= days[date.wMonth - 1] + (date.wMonth == 2 && leap ? 1 : 0);
}

bool validTime(const SYSTEMTIME& time) {
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// The Win32 answer for a formatted text: with size 0 the size it needs, else the count written;
// both count the NUL. Too small a buffer gives 0 and ERROR_INSUFFICIENT_BUFFER.
int answer(const std::string& utf8, LPSTR buffer, int size) {
    const std::string text = win32::AnsiConverter(win32::LayerSettings::instance().ansiCodePage()).convert(utf8);
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) return needed;
    if (size < needed) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return needed;
}

int fail(DWORD error) {
    ::SetLastError(error);
    return 0;
}

// What GetDateFormatA and GetTimeFormatA share: the checks, the default picture and the answer.
template <class Picture, class Format>
int formatWhen(LCID locale, DWORD flags, DWORD allowedFlags, DWORD defaultFlag, const SYSTEMTIME* when, LPCSTR picture,
               LPSTR buffer, int size, bool (*valid)(const SYSTEMTIME&), Picture defaultPicture, Format format) {
    const auto language = languageOf(locale);
    if (!language || size < 0 || (size > 0 && buffer == nullptr)) return fail(ERROR_INVALID_PARAMETER);
    // A picture of the caller's own takes no picture flags and no user override.
    if ((flags & ~allowedFlags) != 0 || (picture != nullptr && (flags & (defaultFlag | LOCALE_NOUSEROVERRIDE)) != 0))
        return fail(ERROR_INVALID_FLAGS);
    SYSTEMTIME now;
    if (when == nullptr) {
        ::GetLocalTime(&now);
        when = &now;
    }
    if (!valid(*when)) return fail(ERROR_INVALID_PARAMETER);
    const win32::DateTimePicture pictures(*language);
    const auto text = format(pictures, *when, picture != nullptr ? std::string_view(picture) : defaultPicture(pictures));
    if (!text) return fail(ERROR_INVALID_PARAMETER);
    return answer(*text, buffer, size);
}

}  // namespace

extern "C" int WINAPI GetDateFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpDate, LPCSTR lpFormat,
                                     LPSTR lpDateStr, int cchDate) {
    return win32::guarded<int>(0, [&] {
        return formatWhen(
            Locale, dwFlags, DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, DATE_SHORTDATE, lpDate, lpFormat, lpDateStr,
            cchDate, validDate, [](const win32::DateTimePicture& p) { return p.shortDate(); },
            [](const win32::DateTimePicture& p, const SYSTEMTIME& t, std::string_view f) { return p.formatDate(t, f); });
    });
}

extern "C" int WINAPI GetTimeFormatA(LCID Locale, DWORD dwFlags, const SYSTEMTIME* lpTime, LPCSTR lpFormat,
                                     LPSTR lpTimeStr, int cchTime) {
    return win32::guarded<int>(0, [&] {
        return formatWhen(
            Locale, dwFlags, LOCALE_NOUSEROVERRIDE, 0, lpTime, lpFormat, lpTimeStr, cchTime, validTime,
            [](const win32::DateTimePicture& p) { return p.time(); },
            [](const win32::DateTimePicture& p, const SYSTEMTIME& t, std::string_view f) { return p.formatTime(t, f); });
    });
}
