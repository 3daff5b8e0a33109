// The test host.
#include "FakeHost.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/PgpMail.h"
#include "win32/Settings.h"

namespace fakehost {

// One state serves the whole process. Install() assigns to it rather than replacing the object, so
// a reference taken earlier stays valid and sees the cleared state.
State& Host() {
    static State state;
    return state;
}

namespace {

// Text handed over to the caller. It must come from malloc, since Free() passes it to std::free,
// and it is counted like a block from Alloc() until it is freed.
LPSTR NewText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    ++Host().allocations;
    return copy;
}

// Cuts the text to fit and ends it with a NUL: "text/plain" in a buffer of 5 becomes "text". A
// null buffer or a size of 0 or less leaves everything untouched.
void Fill(LPSTR buffer, int size, const std::string& text) {
    if (!buffer || size <= 0) return;
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Lends text without passing on ownership. All callers share the one buffer, so a pointer from
// GetCurrentMail() lasts only until the next GetCurrentMail() or GetText() that stores a text
// here.
LPCSTR Held(const std::string& text) {
    static std::string held;
    held = text;
    return held.c_str();
}

int WINAPI GetVersion() { return 232; }
int WINAPI Command(HWND window, LPCSTR command) {
    // Indexing the map creates an entry for a window not seen before; from then on CompGetSource()
    // gives "" for it instead of null.
    Host().composers[window].commands.push_back(command);
    return 1;
}
BOOL WINAPI GetWindowHandles(HWND*, HWND*, HWND*, HWND*) { return FALSE; }
int WINAPI RegisterCommand(LPCSTR description, int target, BKC_COMMAND_CALLBACK callback) {
    auto& registrations = Host().registrations;
    // Ids follow the number of registrations: the first is 40000, the third 40002. They stay
    // distinct because registrations are only ever added until Install() clears them.
    const int id = 40000 + static_cast<int>(registrations.size());
    registrations.push_back({id, description, target, callback});
    return id;
}
BOOL WINAPI RegisterUICallback(int, BKC_UI_CALLBACK) { return FALSE; }
int WINAPI GetDataFolder(LPSTR, int) { return 0; }
int WINAPI GetTempFolder(LPSTR, int) { return 0; }
int WINAPI GetTempFileName(LPCSTR, LPSTR, int) { return 0; }
LPCSTR WINAPI GetCurrentMailBox() { return nullptr; }
BOOL WINAPI SetCurrentMailBox(LPCSTR) { return FALSE; }
LPCSTR WINAPI GetCurrentFolder() { return nullptr; }
BOOL WINAPI SetCurrentFolder(LPCSTR) { return FALSE; }
int WINAPI GetFolderDisplayName(LPCSTR, LPSTR, int) { return 0; }
void WINAPI SetMessageText(HWND window, LPCSTR text) { Host().messageTexts.emplace_back(window, text); }
LPCSTR WINAPI GetCurrentMail() { return Host().currentMail.empty() ? nullptr : Held(Host().currentMail); }
BOOL WINAPI SetCurrentMail(LPCSTR) { return FALSE; }
LPCSTR WINAPI GetNextMail(LPCSTR, BOOL) { return nullptr; }
BOOL WINAPI SetSel(LPCSTR, BOOL) { return FALSE; }
LPCSTR WINAPI AppendMessage(LPCSTR, LPCSTR) { return nullptr; }
int WINAPI MoveSelectedMessages(LPCSTR, BOOL) { return 0; }
int WINAPI GetStatus(LPCSTR) { return -1; }
HWND WINAPI ComposeMail(LPCSTR) { return nullptr; }
LPSTR WINAPI GetCharSet(LPCSTR mailId, LPSTR buffer, int size) {
    // The query is recorded before the answer, with a marker for null because a std::string cannot
    // be built from a null pointer.
    Host().charsetQueries.push_back(mailId ? mailId : "(null)");
    Fill(buffer, size, Host().mailCharset);
    return buffer;
}
LPCSTR WINAPI GetSource(LPCSTR mailId) {
    const auto found = Host().sources.find(mailId);
    // The pointer leads into the stored string. Adding other mails does not move it, but
    // SetSource() for this id or Install() can end its life.
    return found == Host().sources.end() ? nullptr : found->second.c_str();
}
BOOL WINAPI SetSource(LPCSTR mailId, LPCSTR source) {
    Host().sources[mailId] = source;
    // CompSetSource() appends to the same list, so it shows the order of writes across stored
    // mails and composers.
    Host().setSources.push_back(source);
    return TRUE;
}
LPCSTR WINAPI GetHeader(LPCSTR) { return nullptr; }
LPCSTR WINAPI GetText(LPSTR mimeType, int size) {
    Fill(mimeType, size, "text/plain");
    return Held(Host().shownText);
}
BOOL WINAPI SetText(int mode, LPCSTR text) {
    // Other modes are refused and leave no record. An accepted text is only recorded: GetText()
    // goes on giving shownText.
    if (mode != BKC_SETTEXT_VIEW) return FALSE;
    Host().viewTexts.push_back(text);
    return TRUE;
}
int WINAPI GetSpecifiedHeader(LPCSTR, LPSTR, int) { return -1; }
BOOL WINAPI SetSpecifiedHeader(LPCSTR, LPCSTR) { return FALSE; }
LPSTR WINAPI CompGetCharSet(HWND composer, LPSTR buffer, int size) {
    Fill(buffer, size, Host().composers[composer].charset);
    return buffer;
}
LPCSTR WINAPI CompGetSource(HWND composer) {
    // Looks the window up without creating an entry, so that asking about a window that is no
    // composer gives null and leaves it none.
    const auto found = Host().composers.find(composer);
    return found == Host().composers.end() ? nullptr : found->second.source.c_str();
}
BOOL WINAPI CompSetSource(HWND composer, LPCSTR source) {
    Host().composers[composer].source = source;
    Host().setSources.push_back(source);
    return TRUE;
}
LPCSTR WINAPI CompGetHeader(HWND) { return nullptr; }
int WINAPI CompGetSpecifiedHeader(HWND, LPCSTR, LPSTR, int) { return -1; }
BOOL WINAPI CompSetSpecifiedHeader(HWND, LPCSTR, LPCSTR) { return FALSE; }
LPCSTR WINAPI CompGetText(HWND composer, LPSTR mimeType, int size) {
    Fill(mimeType, size, "text/plain");
    return Host().composers[composer].text.c_str();
}
BOOL WINAPI CompSetText(HWND composer, int mode, LPCSTR text) {
    // Only mode 0 replaces the text; any other mode fails and leaves it as it was. The composer's
    // source is not changed along with it.
    if (mode != 0) return FALSE;
    Host().composers[composer].text = text;
    return TRUE;
}
BOOL WINAPI CompAttachFile(HWND, LPCSTR, LPCSTR) { return FALSE; }
LPVOID WINAPI Alloc(DWORD size) {
    ++Host().allocations;
    return std::malloc(size);
}
// The count stays the same, as a block already counted is exchanged for its resized successor.
LPVOID WINAPI ReAlloc(LPVOID memory, DWORD size) { return std::realloc(memory, size); }
void WINAPI Free(LPVOID memory) {
    // Freeing null is allowed but must not lower the count, or it would hide a block that was
    // never freed.
    if (!memory) return;
    --Host().allocations;
    std::free(memory);
}
LPSTR WINAPI ISO_2022_JP(LPCSTR text, BOOL encode) {
    // Recorded before the failure switch is looked at, so a test can also see the conversions that
    // were made to fail. A successful result is a counted block that the caller has to free.
    Host().conversions.push_back({text, encode});
    if (Host().conversionFails) return nullptr;
    return NewText(encode ? Jis(text) : FromJis(text));
}
// Shared by the six character set converters other than ISO-2022-JP: each reports that it has no
// result.
LPSTR WINAPI Unconverted(LPCSTR, BOOL) { return nullptr; }
LPSTR WINAPI NoTransfer(LPCSTR, int, int*, BOOL) { return nullptr; }
LPSTR WINAPI MIMEHeader(LPCSTR, LPSTR, int, BOOL) { return nullptr; }
// The value as it stands: the plug-in's own tokenizer then meets the field as written.
LPSTR WINAPI SerializeRcpts(LPCSTR addresses) {
    Host().serializedRecipients.push_back(addresses ? addresses : "(null)");
    return addresses ? NewText(addresses) : nullptr;
}
BOOL WINAPI Connect(BOOL) { return FALSE; }

// Goes through void (*)() because GCC's warning about casts between function types accepts that
// type as a match for any other. The pointer must be cast back to the function's real type before
// it is called.
template <class Function>
FARPROC Export(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// The table pairs exported names with functions. Export() erases the signatures, so the compiler
// cannot notice a name paired with the wrong function.
std::vector<win32::HostExport> AllExports() {
    return {
        {"BKA_GetVersion", Export(&GetVersion)},
        {"BKA_Command", Export(&Command)},
        {"BKA_GetWindowHandles", Export(&GetWindowHandles)},
        {"BKA_RegisterCommand", Export(&RegisterCommand)},
        {"BKA_RegisterUICallback", Export(&RegisterUICallback)},
        {"BKA_GetDataFolder", Export(&GetDataFolder)},
        {"BKA_GetTempFolder", Export(&GetTempFolder)},
        {"BKA_GetTempFileName", Export(&GetTempFileName)},
        {"BKA_GetCurrentMailBox", Export(&GetCurrentMailBox)},
        {"BKA_SetCurrentMailBox", Export(&SetCurrentMailBox)},
        {"BKA_GetCurrentFolder", Export(&GetCurrentFolder)},
        {"BKA_SetCurrentFolder", Export(&SetCurrentFolder)},
        {"BKA_GetFolderDisplayName", Export(&GetFolderDisplayName)},
        {"BKA_SetMessageText", Export(&SetMessageText)},
        {"BKA_GetCurrentMail", Export(&GetCurrentMail)},
        {"BKA_SetCurrentMail", Export(&SetCurrentMail)},
        {"BKA_GetNextMail", Export(&GetNextMail)},
        {"BKA_SetSel", Export(&SetSel)},
        {"BKA_AppendMessage", Export(&AppendMessage)},
        {"BKA_MoveSelectedMessages", Export(&MoveSelectedMessages)},
        {"BKA_GetStatus", Export(&GetStatus)},
        {"BKA_ComposeMail", Export(&ComposeMail)},
        {"BKA_GetCharSet", Export(&GetCharSet)},
        {"BKA_GetSource", Export(&GetSource)},
        {"BKA_SetSource", Export(&SetSource)},
        {"BKA_GetHeader", Export(&GetHeader)},
        {"BKA_GetText", Export(&GetText)},
        {"BKA_SetText", Export(&SetText)},
        {"BKA_GetSpecifiedHeader", Export(&GetSpecifiedHeader)},
        {"BKA_SetSpecifiedHeader", Export(&SetSpecifiedHeader)},
        {"BKA_CompGetCharSet", Export(&CompGetCharSet)},
        {"BKA_CompGetSource", Export(&CompGetSource)},
        {"BKA_CompSetSource", Export(&CompSetSource)},
        {"BKA_CompGetHeader", Export(&CompGetHeader)},
        {"BKA_CompGetSpecifiedHeader", Export(&CompGetSpecifiedHeader)},
        {"BKA_CompSetSpecifiedHeader", Export(&CompSetSpecifiedHeader)},
        {"BKA_CompGetText", Export(&CompGetText)},
        {"BKA_CompSetText", Export(&CompSetText)},
        {"BKA_CompAttachFile", Export(&CompAttachFile)},
        {"BKA_Alloc", Export(&Alloc)},
        {"BKA_ReAlloc", Export(&ReAlloc)},
        {"BKA_Free", Export(&Free)},
        {"BKA_ISO_2022_JP", Export(&ISO_2022_JP)},
        {"BKA_ISO_2022_KR", Export(&Unconverted)},
        {"BKA_HZ_GB2312", Export(&Unconverted)},
        {"BKA_ISO_8859_2", Export(&Unconverted)},
        {"BKA_EUC_JP", Export(&Unconverted)},
        {"BKA_UTF_7", Export(&Unconverted)},
        {"BKA_UTF_8", Export(&Unconverted)},
        {"BKA_B64Convert", Export(&NoTransfer)},
        {"BKA_QPConvert", Export(&NoTransfer)},
        {"BKA_MIMEHeader", Export(&MIMEHeader)},
        {"BKA_SerializeRcpts", Export(&SerializeRcpts)},
        {"BKA_Connect", Export(&Connect)},
    };
}

void Reencode(HWND composer, WPARAM wParam, LPARAM lParam) {
    Host().reencodeRequests.push_back({composer, wParam, lParam});
    // The request is recorded for any window, but only an existing composer gets a new source;
    // find() avoids turning another window into a composer.
    const auto found = Host().composers.find(composer);
    if (found != Host().composers.end() && Host().reencodedSource) found->second.source = *Host().reencodedSource;
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        Host().commandsReceived.push_back(wParam);
        // The id is the low word of wParam, the high word being a notification code: 0x00019C40
        // runs command 40000. The whole value is what gets recorded.
        Choose(window, LOWORD(wParam));
        return 0;
    case WM_REENCODE_8BIT:
        Reencode(window, wParam, lParam);
        return 0;
    default:
        // The default handling is needed even to create the window: CreateWindowExA fails when
        // WM_NCCREATE is answered with 0.
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// Call it before making composers or registering commands, since it drops both. Ids then start at
// 40000 again.
State& Install(std::string_view without) {
    Host() = State{};
    std::vector<win32::HostExport> exports;
    // The name is compared whole. The empty default matches no entry, and a misspelt name leaves
    // every function in without notice.
    for (const auto& entry : AllExports())
        if (entry.name != without) exports.push_back(entry);
    win32::setHostExports(exports);
    return Host();
}

// Puts the ISO-2022-JP escape sequences for JIS X 0208 and for ASCII around the text but leaves
// its bytes alone: "ab" becomes 8 bytes, 3 + 2 + 3.
std::string Jis(const std::string& text) {
    return "\x1b$B" + text + "\x1b(B";
}

std::string FromJis(const std::string& text) {
    const std::string in = "\x1b$B", out = "\x1b(B";
    // Undoes Jis(): from those 8 bytes it takes 8 - 3 - 3 = 2, starting at 3. The two sequences
    // cannot overlap, so the length never goes below zero. Text lacking either one comes back
    // unchanged.
    if (text.starts_with(in) && text.ends_with(out)) return text.substr(in.size(), text.size() - in.size() - out.size());
    return text;
}

HWND MakeWindow() {
    // The class is registered once per process, because registering the same name again would
    // fail. The static keeps the outcome, so after a failure every later call returns null.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &HostWindowProc;
        windowClass.lpszClassName = "FakeHostWindow";
        return ::RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    return ::CreateWindowExA(0, "FakeHostWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
}

// The entry in composers is what makes a window a composer; Install() removes it while the window
// itself lives on.
HWND MakeComposer(const std::string& source) {
    const HWND composer = MakeWindow();
    Host().composers[composer].source = source;
    return composer;
}

HMENU MakeMenu() {
    const HMENU bar = ::CreateMenu();
    // Each submenu belongs to the bar once appended, so destroying the bar destroys it too. The
    // order matters to code that finds menus by position: "Message" is at 4.
    for (const char* title : {"File", "Edit", "View", "Tools", "Message"})
        ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(::CreatePopupMenu()), title);
    return bar;
}

void Choose(HWND window, int id) {
    // An unknown id does nothing. Returning straight from the callback also means the loop does
    // not touch the vector again, so a callback may register further commands.
    for (const auto& registration : Host().registrations)
        if (registration.id == id) return registration.callback(window, 0);
}

}  // namespace fakehost
