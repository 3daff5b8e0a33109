// Owners of the SDK's objects: each frees its object (with the SDK's own call for that kind)
// when it goes, on every path out of a job.
#pragma once

#include <utility>

#include "pgpsdk/PGPsdk.h"

template <class Ref, auto Free>
class SdkHandle final {
public:
    SdkHandle() = default;
    ~SdkHandle() { Reset(); }
    SdkHandle(SdkHandle&& other) noexcept : m_ref(other.Release()) {}
    SdkHandle& operator=(SdkHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            m_ref = other.Release();
        }
        return *this;
    }
    SdkHandle(const SdkHandle&) = delete;
    SdkHandle& operator=(const SdkHandle&) = delete;

    Ref Get() const { return m_ref; }
    // Where an SDK call stores a new object; the one held so far is freed first.
    Ref* Out() {
        Reset();
        return &m_ref;
    }
    // For a call that takes the object over.
    Ref Release() { return std::exchange(m_ref, nullptr); }
    explicit operator bool() const { return m_ref != nullptr; }

private:
    void Reset() {
        if (m_ref != nullptr) Free(m_ref);
        m_ref = nullptr;
    }

    Ref m_ref = nullptr;
};

using KeySetHandle = SdkHandle<PGPKeySetRef, &PGPFreeKeySet>;
using FilterHandle = SdkHandle<PGPFilterRef, &PGPFreeFilter>;
using OptionListHandle = SdkHandle<PGPOptionListRef, &PGPFreeOptionList>;
// A passphrase that a dialog stored; PGPFreeData wipes it as it frees it.
using PassphraseHandle = SdkHandle<char*, &PGPFreeData>;
