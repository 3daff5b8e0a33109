// PageAdvice: what the system is told about the pages of a large buffer, for the mail model's
// texts, the host's and the SDK layer's buffers alike. Only advice: where the system does not take
// it, the memory is there all the same and is backed as it is first written.
#pragma once

#include <cstddef>

class PageAdvice final {
public:
    // Room of size bytes, from 4 MiB up to 128 MiB, asked for in huge pages: writing a large
    // text then takes a few page faults instead of one every 4 KiB, which cost more than the
    // copying itself. Only the whole huge pages inside the room, never memory around it.
    static void HugePages(void* room, std::size_t size) noexcept;
    // The whole pages inside [begin, end) backed now as a write would back them, without writing:
    // what they hold stays.
    static void Back(const void* begin, const void* end) noexcept;
};
