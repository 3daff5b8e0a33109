// Binding of the host's function table.
#include "frame/BkApi.h"

#include <cstdint>

namespace {

// Module handles below 32 are error codes, as the loader has always reported failures.
bool IsModule(HMODULE module) {
    return reinterpret_cast<std::uintptr_t>(module) >= 32;
}

template <class Function>
bool Lookup(HMODULE module, const char* name, Function& slot) {
    slot = reinterpret_cast<Function>(::GetProcAddress(module, name));
    return slot != nullptr;
}

}  // namespace

std::unique_ptr<BkApi> BkApi::s_shared;

BkApi* BkApi::Instance() {
    if (!s_shared) {
        auto table = std::make_unique<BkApi>();
        table->Bind();
        if (table->m_module) s_shared = std::move(table);
    }
    return s_shared.get();
}

void BkApi::ReleaseInstance() {
    s_shared.reset();
}

void BkApi::Bind() {
    m_module = ::GetModuleHandleA(nullptr);
    if (!IsModule(m_module)) {
        m_module = nullptr;
        return;
    }
#define BKA_LOOKUP(name)                                    \
    if (!Lookup(m_module, "BKA_" #name, BKA_##name)) {      \
        m_module = nullptr;                                 \
        return;                                             \
    }
    BKA_FUNCTION_LIST(BKA_LOOKUP)
#undef BKA_LOOKUP
}

#define BKA_COUNT(name) +1
static_assert(0 BKA_FUNCTION_LIST(BKA_COUNT) == BKA_FUNCTION_COUNT, "the host exports 54 functions");
#undef BKA_COUNT
