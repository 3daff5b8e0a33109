// The host executable's export table: the 54 BKA_ functions that the plug-in finds with
// GetProcAddress(GetModuleHandleA(NULL), name).
#pragma once

namespace b2host {

class HostExports final {
public:
    // Registers the table with the Win32 layer (again, harmlessly, on a later call).
    static void install();
};

}  // namespace b2host
