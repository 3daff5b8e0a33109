// A large output's room backed ahead of its writing.
#include "engine/RoomAhead.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "PageAdvice.h"

namespace pgpsdk::engine {
namespace {

// Below this the room's first touches cost a few milliseconds at most, and what is backed beyond
// the output (up to two huge pages where the room is in them) would add more to the peak than
// the time it saves is worth.
constexpr std::size_t kLargeRoom = std::size_t{64} << 20;
constexpr std::size_t kAhead = std::size_t{1} << 20;

}  // namespace

RoomAhead::RoomAhead(const SecureBytes& output)
    : m_room(output.data()), m_capacity(output.capacity()), m_written(output.size()), m_backed(output.size()) {
    if (m_room == nullptr || m_capacity - output.size() < kLargeRoom) return;
    try {
        m_thread = std::thread(&RoomAhead::run, this);
    } catch (const std::system_error&) {
        // No thread to spare: the writing backs the room as it goes.
    }
}

RoomAhead::~RoomAhead() {
    stop();
}

// The thread is woken only once the writing is within half the distance of what is backed: a
// wake for each of the library's small writes would cost the decode more than the backing saves.
void RoomAhead::wrote(std::size_t size) noexcept {
    if (!m_thread.joinable()) return;
    m_written.store(size);
    if (size + kAhead / 2 >= m_backed.load()) m_written.notify_one();
}

// The written size is moved on as well, so that a thread waiting for it wakes.
void RoomAhead::stop() noexcept {
    if (!m_thread.joinable()) return;
    m_stopped.store(true);
    m_written.fetch_add(1);
    m_written.notify_one();
    m_thread.join();
}

void RoomAhead::run() noexcept {
    std::size_t backed = m_backed.load();
    while (!m_stopped.load()) {
        const std::size_t written = m_written.load();
        const std::size_t target = std::min(m_capacity, std::max(backed, written + kAhead));
        if (target > backed) {
            PageAdvice::Back(m_room + backed, m_room + target);
            backed = target;
            m_backed.store(backed);
        }
        if (backed == m_capacity) return;
        m_written.wait(written);
    }
}

}  // namespace pgpsdk::engine
