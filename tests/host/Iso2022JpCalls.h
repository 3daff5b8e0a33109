// A recorder put in front of the host's BKA_ISO_2022_JP: what the plug-in passed to it, handed on
// to the real converter.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/BkaFunctions.h"
#include "win32/Settings.h"

namespace b2host::test {

struct Iso2022JpCalls {
    static inline std::vector<std::pair<std::string, BOOL>> calls;
    static inline PFN_BKA_ISO_2022_JP real = nullptr;
    static LPSTR WINAPI record(LPCSTR text, BOOL encode) {
        calls.emplace_back(text ? text : "", encode);
        return real(text, encode);
    }
    // An editor of the export table for HostFixture; forgets the calls of earlier tests.
    static void install(std::vector<win32::HostExport>& exports) {
        calls.clear();
        for (auto& e : exports) {
            if (e.name != "BKA_ISO_2022_JP") continue;
            real = reinterpret_cast<PFN_BKA_ISO_2022_JP>(e.address);
            e.address = reinterpret_cast<FARPROC>(&record);
        }
    }
};

}  // namespace b2host::test
