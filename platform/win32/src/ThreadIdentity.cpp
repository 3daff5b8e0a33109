// Thread ids of the layer.
#include "ThreadIdentity.h"

#include <atomic>

namespace win32 {

namespace {
std::atomic<DWORD> lastThreadId{0};
thread_local DWORD threadId = 0;
}  // namespace

DWORD newThreadId() {
    return lastThreadId.fetch_add(4) + 4;
}

DWORD currentThreadId() {
    if (threadId == 0) threadId = newThreadId();
    return threadId;
}

void adoptThreadId(DWORD id) {
    threadId = id;
}

}  // namespace win32
