// The table of the host's BKA_ functions, bound by name from the host executable, and the one
// shared instance of it that every part of the plug-in reaches through Instance.
#pragma once

#include <memory>

#include "frame/BkaFunctions.h"

class BkApi final {
public:
    // The shared table, bound on first use; none while the host lacks one of the functions,
    // so that the next call tries again.
    static BkApi* Instance();
    // Drops the shared table (at unload).
    static void ReleaseInstance();

#define BKA_MEMBER(name) PFN_BKA_##name BKA_##name = nullptr;
    BKA_FUNCTION_LIST(BKA_MEMBER)
#undef BKA_MEMBER
    // The host executable; null when binding failed, which makes the table unusable.
    HMODULE m_module = nullptr;

private:
    void Bind();

    static std::unique_ptr<BkApi> s_shared;
};
