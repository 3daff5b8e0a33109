// The event handlers that the reading side hands to every decode call: a listener object that
// the SDK's event callback passes each event to, for exactly one decode.
#pragma once

#include "pgpsdk/PGPsdk.h"

class EventListener {
public:
    EventListener() = default;
    virtual ~EventListener() = default;
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // An SDK error code: 0 lets the decode go on, anything else stops it.
    virtual PGPError HandleEvent(PGPContextRef context, PGPEvent* event) = 0;
};

// The SDK's callback: userValue is the EventListener of the decode.
PGPError ListenerCallback(PGPContextRef context, PGPEvent* event, PGPUserValue userValue);

// The decode option that hands every event of the decode to the listener.
PGPOptionListRef ListenerOption(PGPContextRef context, EventListener& listener);
