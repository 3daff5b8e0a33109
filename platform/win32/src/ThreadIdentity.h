// Thread ids as GetCurrentThreadId gives them: small non-zero numbers, one per thread, never
// reused. A thread started by CreateThread takes the id its creator was told.
#pragma once

#include <windows.h>

namespace win32 {

DWORD newThreadId();
DWORD currentThreadId();
void adoptThreadId(DWORD id);

}  // namespace win32
