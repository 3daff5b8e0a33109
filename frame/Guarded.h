// Runs the body of a callback that the host calls: no exception may return into the host.
#pragma once

template <class Body>
void Guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        // Out of memory or a failed host stream: the command does nothing, and the host's
        // mail and composer stay as they were.
    }
}
