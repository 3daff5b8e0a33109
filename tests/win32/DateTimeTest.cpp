// Short dates and times of the user's locale as the 8-bit Win32 calls give them: en-US M/d/yyyy
// and h:mm:ss tt, ja-JP yyyy/M/d and H:mm:ss, with the counts including the NUL.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win32/Settings.h"

namespace {

// Checks GetDateFormatA and GetTimeFormatA by the text they write, the count they return and the
// error they set. The tests build their times with at(), which leaves the weekday and the
// milliseconds 0. Language and ANSI code page are state shared by the whole process, so the
// fixture sets both back after each test; tests that set neither count on en-US and 1252.
SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
}

class DateTime : public ::testing::Test {
protected:
    // Runs after a failed test too, so Japanese or code page 932 never reaches the next one.
    void TearDown() override {
        win32::setUserLanguage(0x409);
        win32::setAnsiCodePage(1252);
    }
};

struct FormatCase {
    LANGID user;
    LCID locale;
    SYSTEMTIME when;
    const char* date;
    const char* time;
};

TEST_F(DateTime, ShortDateAndTimeOfEachLocale) {
    // The hours cover the ends of the 12-hour clock: 0 becomes 12 AM, 12 stays 12 PM, while the
    // 24-hour form writes 0:00:00. In the last two rows an explicit locale wins over the user's
    // language, and the system default follows that language.
    const FormatCase cases[] = {
        {0x409, LOCALE_USER_DEFAULT, at(2024, 3, 5, 14, 7, 9), "3/5/2024", "2:07:09 PM"},
        {0x409, LOCALE_USER_DEFAULT, at(2026, 12, 18, 0, 5, 0), "12/18/2026", "12:05:00 AM"},
        {0x409, LOCALE_USER_DEFAULT, at(2024, 2, 29, 12, 0, 0), "2/29/2024", "12:00:00 PM"},
        {0x409, LOCALE_USER_DEFAULT, at(1999, 1, 1, 9, 59, 59), "1/1/1999", "9:59:59 AM"},
        {0x411, LOCALE_USER_DEFAULT, at(2024, 3, 5, 14, 7, 9), "2024/3/5", "14:07:09"},
        {0x411, LOCALE_USER_DEFAULT, at(2026, 12, 18, 9, 5, 3), "2026/12/18", "9:05:03"},
        {0x411, LOCALE_USER_DEFAULT, at(2026, 12, 18, 0, 0, 0), "2026/12/18", "0:00:00"},
        {0x409, 0x411, at(2024, 3, 5, 14, 7, 9), "2024/3/5", "14:07:09"},  // an explicit locale
        {0x411, LOCALE_SYSTEM_DEFAULT, at(2024, 3, 5, 14, 7, 9), "2024/3/5", "14:07:09"},
    };
    for (const FormatCase& c : cases) {
        win32::setUserLanguage(c.user);
        char buffer[64];
        const int dateCount = ::GetDateFormatA(c.locale, DATE_SHORTDATE, &c.when, nullptr, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.date);
        // "3/5/2024" has 8 characters, so 9 is returned.
        EXPECT_EQ(dateCount, static_cast<int>(::strlen(c.date)) + 1) << c.date;
        const int timeCount = ::GetTimeFormatA(c.locale, LOCALE_NOUSEROVERRIDE, &c.when, nullptr, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.time);
        EXPECT_EQ(timeCount, static_cast<int>(::strlen(c.time)) + 1) << c.time;
    }
}

TEST_F(DateTime, BufferSizes) {
    const SYSTEMTIME when = at(2026, 12, 18, 14, 7, 9);
    // Size 0 asks only for the room needed: 10 characters and the NUL.
    EXPECT_EQ(::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, nullptr, 0), 11);  // "12/18/2026"
    char buffer[11] = "untouched";
    // One byte short: the text would fit but not its NUL, and the call fails instead of cutting
    // it.
    EXPECT_EQ(::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, buffer, 10), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &when, nullptr, buffer, 11), 11);
    EXPECT_STREQ(buffer, "12/18/2026");
    EXPECT_EQ(::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, nullptr, 0), 11);  // "2:07:09 PM"
    EXPECT_EQ(::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, buffer, 10), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A negative size is a bad parameter, not a buffer that is too small.
    EXPECT_EQ(::GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &when, nullptr, buffer, -1), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The signature log's line: date, a blank and time, the time written into what is left.
TEST_F(DateTime, DateAndTimeIntoOneBuffer) {
    const SYSTEMTIME when = at(2024, 3, 5, 14, 7, 9);
    char buffer[1024];
    ::GetDateFormatA(0x400, 1, &when, nullptr, buffer, sizeof buffer);
    ::strcat(buffer, " ");
    // The date and the blank make 9, so the time starts on the NUL at index 9 and has 1015 bytes
    // left.
    const size_t used = ::strlen(buffer);
    ::GetTimeFormatA(0x400, 0x80000000, &when, nullptr, buffer + used, static_cast<int>(sizeof buffer - used));
    EXPECT_STREQ(buffer, "3/5/2024 2:07:09 PM");
}

TEST_F(DateTime, PicturesOfTheCaller) {
    const SYSTEMTIME when = at(2024, 3, 5, 14, 7, 9);
    char buffer[64];
    // Quoted parts are copied as they are, and a doubled quote inside them gives one. The text has
    // 18 characters, 19 with the NUL.
    EXPECT_EQ(::GetDateFormatA(0x409, 0, &when, "yyyy'-'MM'-'dd' o''clock'", buffer, sizeof buffer), 19);
    EXPECT_STREQ(buffer, "2024-03-05 o'clock");
    EXPECT_GT(::GetDateFormatA(0x409, 0, &when, "d.M.yy", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "5.3.24");
    EXPECT_GT(::GetTimeFormatA(0x409, 0, &when, "HH:mm t", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "14:07 P");
    win32::setAnsiCodePage(932);
    // The count is in bytes: two characters of two bytes each, 5 for " 2:07" and the NUL make 10.
    EXPECT_EQ(::GetTimeFormatA(0x411, 0, &when, "tt h:mm", buffer, sizeof buffer), 10);
    EXPECT_STREQ(buffer, "\x8c\xdf\x8c\xe3 2:07");  // 午後 in CP932
}

TEST_F(DateTime, Refusals) {
    const SYSTEMTIME good = at(2024, 3, 5, 14, 7, 9);
    // Month 13, February 29 outside a leap year, April 31, day 0, and a year before 1601, where
    // SYSTEMTIME begins.
    const SYSTEMTIME badDates[] = {at(2024, 13, 1, 0, 0, 0), at(2023, 2, 29, 0, 0, 0), at(2024, 4, 31, 0, 0, 0),
                                   at(2024, 1, 0, 0, 0, 0), at(1600, 1, 1, 0, 0, 0)};
    char buffer[64];
    for (const SYSTEMTIME& date : badDates) {
        EXPECT_EQ(::GetDateFormatA(0x400, DATE_SHORTDATE, &date, nullptr, buffer, sizeof buffer), 0);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    const SYSTEMTIME badTime = at(2024, 3, 5, 24, 0, 0);
    EXPECT_EQ(::GetTimeFormatA(0x400, 0, &badTime, nullptr, buffer, sizeof buffer), 0);
    // The date is valid here, so the locale alone causes the refusal.
    EXPECT_EQ(::GetDateFormatA(0x407, DATE_SHORTDATE, &good, nullptr, buffer, sizeof buffer), 0);  // de-DE unknown
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(::GetDateFormatA(0x400, 2, &good, nullptr, buffer, sizeof buffer), 0);  // long date
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // A picture and DATE_SHORTDATE exclude each other, so the flags are at fault, not the picture.
    EXPECT_EQ(::GetDateFormatA(0x400, DATE_SHORTDATE, &good, "d", buffer, sizeof buffer), 0);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(::GetDateFormatA(0x400, 0, &good, "dddd", buffer, sizeof buffer), 0);  // day names
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DateTime, NoDateMeansNow) {
    char buffer[64];
    // The shortest en-US date, such as "1/1/2030", counts 9 with its NUL and the shortest time,
    // such as "1:00:00 AM", counts 11, so the bounds hold at any moment.
    EXPECT_GT(::GetDateFormatA(0x400, DATE_SHORTDATE, nullptr, nullptr, buffer, sizeof buffer), 8);
    EXPECT_GT(::GetTimeFormatA(0x400, 0, nullptr, nullptr, buffer, sizeof buffer), 10);
}

}  // namespace
