// Backing a large output's room a little ahead of its writing, on a thread of its own: a decode
// writes its output at the pace of the decryption, and the system's backing of each fresh page at
// its first write (about a twentieth of decoding a large message) is then done beside the decode
// instead of in it. Never more than a megabyte beyond what is written is backed (two huge pages
// where the room is in them).
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "SecureBytes.h"

namespace pgpsdk::engine {

class RoomAhead final {
public:
    // Starts on the room after the output's bytes when it is large; else does nothing.
    explicit RoomAhead(const SecureBytes& output);
    ~RoomAhead();
    RoomAhead(const RoomAhead&) = delete;
    RoomAhead& operator=(const RoomAhead&) = delete;

    // The output holds size bytes now.
    void wrote(std::size_t size) noexcept;
    // Ends the backing before the room moves or goes.
    void stop() noexcept;

private:
    void run() noexcept;

    const std::uint8_t* m_room = nullptr;
    std::size_t m_capacity = 0;
    std::atomic<std::size_t> m_written{0};
    std::atomic<std::size_t> m_backed{0};  // the end of the room backed so far
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};

}  // namespace pgpsdk::engine
