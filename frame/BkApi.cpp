// Binding of the host's function table.
#include "frame/BkApi.h"

#include "frame/ModuleHandle.h"

namespace {

template <class Function>
bool Lookup(HMODULE module, const char* name, Function& slot) {
    slot = ProcAddress<Function>(module, name);
    return slot != nullptr;
}

}  // namespace

std::unique_ptr<BkApi> BkApi::s_shared;

BkApi* BkApi::Instance() {
    if (!s_shared) {
        // The table is bound privately and published only when m_module survived Bind, so callers
        // get a complete table or null.
        auto table = std::make_unique<BkApi>();
        table->Bind();
        if (table->m_module) s_shared = std::move(table);
    }
    return s_shared.get();
}

// Pointers obtained from Instance dangle after this, and a later Instance call would bind a new
// table.
void BkApi::ReleaseInstance() {
    s_shared.reset();
}

void BkApi::Bind() {
    // A null name yields the process's executable, not this DLL, and takes no reference, so
    // nothing is freed later.
    m_module = ::GetModuleHandleA(nullptr);
    if (!IsModuleHandle(m_module)) {
        m_module = nullptr;
        return;
    }
// GetVersion, for example, looks up "BKA_GetVersion" into the member BKA_GetVersion. The first
// missing name ends Bind; slots filled earlier keep their values, so only m_module tells failure.
#define BKA_LOOKUP(name)                                    \
    if (!Lookup(m_module, "BKA_" #name, BKA_##name)) {      \
        m_module = nullptr;                                 \
        return;                                             \
    }
    BKA_FUNCTION_LIST(BKA_LOOKUP)
#undef BKA_LOOKUP
}

// Each listed name adds one, giving 0 +1 +1 and so on, so a changed list must match
// BKA_FUNCTION_COUNT to compile.
#define BKA_COUNT(name) +1
static_assert(0 BKA_FUNCTION_LIST(BKA_COUNT) == BKA_FUNCTION_COUNT, "the host exports 54 functions");
#undef BKA_COUNT
