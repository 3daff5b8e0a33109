// The default key rings of a context, opened for one decode and freed with the object.
#pragma once

#include "pgpsdk/PGPsdk.h"

class DefaultKeyRings final {
public:
    explicit DefaultKeyRings(PGPContextRef context);
    ~DefaultKeyRings();
    DefaultKeyRings(const DefaultKeyRings&) = delete;
    DefaultKeyRings& operator=(const DefaultKeyRings&) = delete;

    // False when the key rings could not be opened.
    bool IsOpen() const { return m_keys != nullptr; }
    PGPKeySetRef Keys() const { return m_keys; }

private:
    PGPKeySetRef m_keys = nullptr;
};
