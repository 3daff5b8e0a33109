// Serving the test thread's messages, as a host's window thread does, until something holds or
// until the worker has ended its job.
#pragma once

#include <windows.h>

#include <chrono>
#include <thread>

#include "win32/ThreadIdle.h"

// False when it did not hold within a time no correct run comes near.
template <class Condition>
bool PumpUntil(Condition&& holds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG message;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The worker of the hidden window has ended its job once it waits for the next one with nothing
// queued; what the job's end sends this thread (the enabling of its window) is served meanwhile.
inline bool WorkerIdle(HWND hidden) {
    const DWORD worker = ::GetWindowThreadProcessId(hidden, nullptr);
    return worker != 0 && win32::waitForThreadIdle(worker, 20000) == WAIT_OBJECT_0;
}
