// The stderr filter: a cookie stream over descriptor 2.
#include "engine/StderrFilter.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace pgpsdk::engine {
namespace {

void writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(2, data, size);
        if (written <= 0) return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The part of a line not yet ended by its line feed. The stream's own lock serialises the calls,
// but not in a way the thread checker sees; this one it does.
std::mutex pendingLock;
std::string pending;

ssize_t filterWrite(void*, const char* data, std::size_t size) {
    const std::lock_guard lock(pendingLock);
    try {
        pending.append(data, size);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(pending.data() + start, end + 1 - start);
            if (!StderrFilter::isLibraryLine(line)) writeAll(line.data(), line.size());
        }
        pending.erase(0, start);
    } catch (...) {
        pending.clear();
        writeAll(data, size);
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

bool StderrFilter::isLibraryLine(std::string_view line) {
    if (!line.starts_with('[')) return false;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view tag = line.substr(1, close - 1);
    const std::size_t call = tag.find("()");
    const bool named = call != std::string_view::npos && call > 0 && tag.find_first_of(" \t") > call;
    return named && (call + 2 == tag.size() || tag[call + 2] == ' ');
}

void StderrFilter::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        cookie_io_functions_t functions{};
        functions.write = filterWrite;
        FILE* filtered = ::fopencookie(nullptr, "w", functions);
        if (filtered == nullptr) return;
        ::setvbuf(filtered, nullptr, _IOLBF, 0);
        std::fflush(stderr);
        stderr = filtered;
    });
}

}  // namespace pgpsdk::engine
