// The test host of the mail stream.
#include "StreamHost.h"

#include "frame/BkaFunctions.h"
#include "mail/PgpMail.h"
#include "win32/Settings.h"

namespace streamhost {

namespace {

// Plays the host inside a test process: its functions are registered as exports, and those for
// sources read and write one static State. Composers are real windows whose procedure answers the
// re-encoding message from the same State. Reset registers the exports on its first call and
// empties the State on every call, so it comes before any source is set up.
State& Host() {
    static State state;
    return state;
}

// A function of the host that the stream never calls: answers with a zero of its result type.
template <class Function>
struct Silent;

// Taking the pointer type apart gives Call the very signature its callers use. With WINAPI on
// 32-bit x86 the callee removes the arguments, so a different list would upset the stack.
template <class Result, class... Arguments>
struct Silent<Result(WINAPI*)(Arguments...)> {
    static Result WINAPI Call(Arguments...) { return Result{}; }
};

template <class... Arguments>
struct Silent<void(WINAPI*)(Arguments...)> {
    static void WINAPI Call(Arguments...) {}
};

// The pointer leads into the string in the map and holds until that entry is set again or the
// State is reset. An unknown id gives null, a stored empty source gives "".
LPCSTR WINAPI GetSource(LPCSTR mailId) {
    const auto found = Host().sources.find(mailId);
    return found == Host().sources.end() ? nullptr : found->second.c_str();
}

BOOL WINAPI SetSource(LPCSTR mailId, LPCSTR source) {
    Host().sources[mailId] = source;
    Host().setSources.push_back(source);
    return TRUE;
}

LPCSTR WINAPI CompGetSource(HWND composer) {
    const auto found = Host().composerSources.find(composer);
    return found == Host().composerSources.end() ? nullptr : found->second.c_str();
}

BOOL WINAPI CompSetSource(HWND composer, LPCSTR source) {
    Host().composerSources[composer] = source;
    Host().setSources.push_back(source);
    return TRUE;
}

template <class Function>
FARPROC Export(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

void RegisterExports() {
    std::vector<win32::HostExport> exports;
// Every name in the list first gets a silent function; the loop below then puts the working ones
// in place of four of them.
#define BKA_SILENT(name) exports.push_back({"BKA_" #name, Export(&Silent<PFN_BKA_##name>::Call)});
    BKA_FUNCTION_LIST(BKA_SILENT)
#undef BKA_SILENT
    for (auto& entry : exports) {
        if (entry.name == "BKA_GetSource") entry.address = Export(&GetSource);
        if (entry.name == "BKA_SetSource") entry.address = Export(&SetSource);
        if (entry.name == "BKA_CompGetSource") entry.address = Export(&CompGetSource);
        if (entry.name == "BKA_CompSetSource") entry.address = Export(&CompSetSource);
    }
    win32::setHostExports(exports);
}

LRESULT CALLBACK ComposerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_REENCODE_8BIT) return ::DefWindowProcA(window, message, wParam, lParam);
    Host().reencodeRequests.push_back({window, wParam, lParam});
    // The request is recorded either way, but a composer without a source does not gain one, so
    // reading it again still gives null.
    if (Host().composerSources.contains(window)) Host().composerSources[window] = Host().reencodedSource;
    return 0;
}

}  // namespace

State& Reset() {
    static const bool registered = [] {
        RegisterExports();
        return true;
    }();
    static_cast<void>(registered);
    Host() = State{};
    return Host();
}

HWND MakeComposer(const std::string& source) {
    // A window class name can be registered only once in a process, so the result of the first
    // attempt is kept for later calls.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &ComposerProc;
        windowClass.lpszClassName = "StreamHostComposer";
        return ::RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    const HWND composer = ::CreateWindowExA(0, "StreamHostComposer", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                            nullptr, nullptr, nullptr);
    Host().composerSources[composer] = source;
    return composer;
}

}  // namespace streamhost
