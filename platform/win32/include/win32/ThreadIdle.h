// Waiting for another thread of the process to fall idle, in the manner of WaitForInputIdle
// (which waits so for a whole process). Linux-only, for the host program and tests; the plug-in
// never calls it.
#pragma once

#include <windows.h>

namespace win32 {

// Returns 0 once the thread waits in GetMessageA with an empty queue: nothing posted to it or
// its windows, nothing sent to them, no WM_QUIT. WAIT_TIMEOUT when that did not happen within
// the time given (INFINITE: no limit). WAIT_FAILED when the thread has no message queue (it has
// never made a window or asked for a message, or it has ended) or is the calling thread.
// Meanwhile what is sent to the calling thread's windows is served, as SendMessageA serves it
// while it waits, so the thread waited for may send there on its way to idleness.
DWORD waitForThreadIdle(DWORD threadId, DWORD milliseconds);

}  // namespace win32
