// The link to PGP's log library.
#include "frame/PGPlog.h"

#include <mutex>

#include "frame/ModuleHandle.h"

CriticalSection PGPlog::s_lock;
LONG volatile PGPlog::s_references = 0;
std::unique_ptr<PGPlog> PGPlog::s_shared;

PGPlog::PGPlog() {
    const HMODULE library = ::LoadLibraryA("PGPSC.DLL");
    if (!IsModuleHandle(library)) return;
    m_send = ProcAddress<SendFunction>(library, "SendPGPlogMsg");
    // A library without the function stays loaded: it is not ours to judge what else it holds.
    if (m_send) m_module = library;
}

PGPlog::~PGPlog() {
    if (m_module) ::FreeLibrary(m_module);
}

PGPlog* PGPlog::Acquire() {
    std::lock_guard guard(s_lock);
    if (!s_shared) s_shared.reset(new PGPlog);
    if (!s_shared->m_module) {
        // The caller gets no link to give back, so no reference is counted for it.
        s_shared.reset();
        return nullptr;
    }
    ::InterlockedIncrement(&s_references);
    return s_shared.get();
}

void PGPlog::Release() {
    std::lock_guard guard(s_lock);
    if (::InterlockedDecrement(&s_references) == 0) s_shared.reset();
}

bool PGPlog::Send(HWND window, const char* text) {
    if (!m_module) return false;
    return m_send(window, text) == 1;
}
