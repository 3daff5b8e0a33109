// The host executable's export table: the 54 BKA_ functions that the plug-in finds with
// GetProcAddress(GetModuleHandleA(NULL), name).
#pragma once

#include <vector>

#include "win32/Settings.h"

namespace b2host {

class HostExports final {
public:
    // The 54 functions by name, in the order a plug-in binds them.
    static std::vector<win32::HostExport> table();
    // Registers the table with the Win32 layer (again, harmlessly, on a later call).
    static void install();
};

}  // namespace b2host
