// The bridge from the SDK's event callback to a listener object.
#include "reading/EventListener.h"

#include <new>

// The SDK is a C interface: nothing may be thrown back into it.
PGPError ListenerCallback(PGPContextRef context, PGPEvent* event, PGPUserValue userValue) {
    try {
        return static_cast<EventListener*>(userValue)->HandleEvent(context, event);
    } catch (const std::bad_alloc&) {
        return kPGPError_OutOfMemory;
    } catch (...) {
        return kPGPError_UnknownError;
    }
}

PGPOptionListRef ListenerOption(PGPContextRef context, EventListener& listener) {
    return ::PGPOEventHandler(context, &ListenerCallback, &listener);
}
