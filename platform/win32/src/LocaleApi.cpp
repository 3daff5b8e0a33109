// The user's language and ANSI code page, and the local time.
#include <windows.h>

#include <ctime>

#include "LayerSettings.h"

extern "C" UINT WINAPI GetACP(void) {
    return win32::LayerSettings::instance().ansiCodePage();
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
