// Ownership of GMime's reference-counted objects and of GLib-allocated strings.
#pragma once

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace b2host {

// GMime is set up once per process, before its first use.
inline void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { ::g_mime_init(); });
}

struct GObjectUnref {
    void operator()(gpointer object) const noexcept { ::g_object_unref(object); }
};
// Holds one reference of a GObject (GMimeMessage, GMimeStream, ...).
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GMimePartIterFree {
    void operator()(GMimePartIter* iter) const noexcept { ::g_mime_part_iter_free(iter); }
};
using GMimePartIterPtr = std::unique_ptr<GMimePartIter, GMimePartIterFree>;

struct GFree {
    void operator()(gpointer memory) const noexcept { ::g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

}  // namespace b2host
