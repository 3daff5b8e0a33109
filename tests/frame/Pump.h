// Serving the test thread's messages, as a host's window thread does, until something holds.
#pragma once

#include <windows.h>

#include <chrono>
#include <thread>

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
