// The host's BKA_ functions. Each reaches the live Host; none lets an exception out. Texts the
// host returns stay valid until the next call of the same function on the same thread (or, for
// sources, until that source changes); converter results are allocated with BKA_Alloc.
#include "HostExports.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "GObjectPtr.h"
#include "HeaderFields.h"
#include "Host.h"
#include "Iconv.h"
#include "win32/Settings.h"

using b2host::Host;

namespace {

// Runs body on the live host; failure (no host, or an exception) gives fallback.
template <class R, class Body>
R withHost(R fallback, Body&& body) noexcept {
    // The function is noexcept, so an exception that got past the catch would end the process;
    // each becomes the fallback instead. R is deduced from the fallback, which is why callers
    // spell it out where a bare nullptr would give the wrong type.
    try {
        Host* host = Host::current();
        return host ? body(*host) : fallback;
    } catch (...) {
        return fallback;
    }
}

// Copies as much as fits, always with a terminator, and returns the bytes copied without it:
// "Inbox" into 4 bytes leaves "Inb" and gives 3. The size is tested before the cast, because a
// size of 0 would turn size - 1 into a huge length. A null buffer is allowed and gives 0.
int copyTo(LPSTR buffer, int size, std::string_view text) {
    if (buffer == nullptr || size <= 0) return 0;
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// A new text for the plug-in, released with BKA_Free.
LPSTR newText(std::string_view text) {
    // Must come from malloc, as BKA_Free and BKA_ReAlloc hand the block to free and realloc. The
    // extra byte holds the terminator.
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

// Null stands for a failed conversion, while an empty result is still an allocated, empty text
// that has to be released.
LPSTR newTextOrNull(const std::optional<std::string>& text) { return text ? newText(std::string_view(*text)) : nullptr; }

// A nonzero encode converts from the ANSI code page to the charset, zero converts back. The text
// is read up to its terminator, so it cannot carry null bytes.
LPSTR convertCharset(LPCSTR text, BOOL encode, const char* charset) {
    if (text == nullptr) return nullptr;
    return withHost<LPSTR>(nullptr, [&](Host& host) {
        return newTextOrNull(host.converters().convert(text, charset, encode != FALSE));
    });
}

// The one folder the host knows. It serves as mail box and as folder, and every function that
// takes a folder name compares with it exactly, case included.
const char* kFolder = "Inbox";

// Throws when the system has no usable temporary directory; callers therefore use it inside
// withHost, which turns that into 0.
std::filesystem::path tempFolder() { return std::filesystem::temp_directory_path(); }

// A prefix for a temporary file name: letters and digits only, so that it never leaves the folder.
std::string safePrefix(LPCSTR prefix) {
    std::string out;
    // Characters outside the set are skipped and do not end the loop, so "../ab" gives "ab". The
    // result stops at 8 characters, and a null prefix or one with nothing usable becomes "b2".
    for (const char* p = prefix ? prefix : ""; *p && out.size() < 8; ++p) {
        if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) out += *p;
    }
    return out.empty() ? "b2" : out;
}

// Null for a window that is no composer, such as the main window. The message belongs to the
// composer, so the pointer is good only until that composer is closed.
b2host::ComposerMessage* composerOf(Host& host, HWND window) {
    b2host::ComposerWindow* composer = host.composer(window);
    return composer ? &composer->message() : nullptr;
}

}  // namespace

extern "C" {

int WINAPI BKA_GetVersion(void) { return 100; }

int WINAPI BKA_Command(HWND window, LPCSTR command) {
    return withHost(0, [&](Host& host) {
        // The caret goes to the top of the text; a headless composer has nothing more to do.
        return host.composer(window) != nullptr && command != nullptr && std::strcmp(command, "TextTop") == 0 ? 1 : 0;
    });
}

BOOL WINAPI BKA_GetWindowHandles(HWND* mainWindow, HWND* treeView, HWND* listView, HWND* messageView) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        if (mainWindow) *mainWindow = host.mainWindow().handle();
        // The host has no panes, so these handles are set to null rather than left as the caller
        // had them. Any of the four pointers may be null.
        for (HWND* pane : {treeView, listView, messageView}) {
            if (pane) *pane = nullptr;
        }
        return TRUE;
    });
}

int WINAPI BKA_RegisterCommand(LPCSTR description, int target, BKC_COMMAND_CALLBACK callback) {
    // A null description is stored as an empty one, and that is the mark by which
    // Host::runCommandCallback recognises the write-back command.
    return withHost(0, [&](Host& host) { return host.commands().add(description ? description : "", target, callback); });
}

BOOL WINAPI BKA_RegisterUICallback(int commandId, BKC_UI_CALLBACK callback) {
    // The callback is not kept; the answer only says that one was given and that the id belongs to
    // a registered command.
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL { return callback && host.commands().find(commandId) ? TRUE : FALSE; });
}

int WINAPI BKA_GetDataFolder(LPSTR buffer, int size) {
    return withHost(0, [&](Host&) { return copyTo(buffer, size, tempFolder().string()); });
}

int WINAPI BKA_GetTempFolder(LPSTR buffer, int size) {
    return withHost(0, [&](Host&) { return copyTo(buffer, size, tempFolder().string()); });
}

int WINAPI BKA_GetTempFileName(LPCSTR prefix, LPSTR buffer, int size) {
    return withHost(0, [&](Host&) {
        // mkstemp needs the six X at the very end and replaces them in place, so the path has to
        // be a string of its own.
        std::string path = (tempFolder() / (safePrefix(prefix) + "XXXXXX")).string();
        // Tested before the file is made, so a path that does not fit leaves no file behind and is
        // never returned cut off. The terminator counts too: a path of 20 bytes needs a size of at
        // least 21.
        if (static_cast<int>(path.size()) >= size) return 0;
        const int fd = ::mkstemp(path.data());
        if (fd < 0) return 0;
        ::close(fd);
        // The empty file stays on disk and so keeps the name taken; removing it is left to the
        // caller.
        return copyTo(buffer, size, path);
    });
}

LPCSTR WINAPI BKA_GetCurrentMailBox(void) { return kFolder; }
// Nothing is switched, as there is one folder only: the result says whether the name is that
// folder's.
BOOL WINAPI BKA_SetCurrentMailBox(LPCSTR mailBox) { return mailBox && std::strcmp(mailBox, kFolder) == 0; }
LPCSTR WINAPI BKA_GetCurrentFolder(void) { return kFolder; }
BOOL WINAPI BKA_SetCurrentFolder(LPCSTR folder) { return folder && std::strcmp(folder, kFolder) == 0; }

int WINAPI BKA_GetFolderDisplayName(LPCSTR folder, LPSTR buffer, int size) {
    return folder && std::strcmp(folder, kFolder) == 0 ? copyTo(buffer, size, kFolder) : 0;
}

void WINAPI BKA_SetMessageText(HWND window, LPCSTR text) {
    // withHost always returns a value, so this void function passes a 0 through it that nobody
    // reads.
    withHost(0, [&](Host& host) {
        host.setStatusText(window, text ? text : "");
        return 0;
    });
}

LPCSTR WINAPI BKA_GetCurrentMail(void) {
    return withHost<LPCSTR>(nullptr, [](Host& host) { return host.store().currentId(); });
}

BOOL WINAPI BKA_SetCurrentMail(LPCSTR mailId) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL { return mailId && host.store().setCurrent(mailId) ? TRUE : FALSE; });
}

LPCSTR WINAPI BKA_GetNextMail(LPCSTR mailId, BOOL) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) { return host.store().nextId(mailId); });
}

BOOL WINAPI BKA_SetSel(LPCSTR mailId, BOOL) {
    // No selection is kept; TRUE means that the store has a mail with this id.
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL { return mailId && host.store().source(mailId) != nullptr ? TRUE : FALSE; });
}

LPCSTR WINAPI BKA_AppendMessage(LPCSTR folder, LPCSTR source) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) -> LPCSTR {
        // The null test on the folder has to precede strcmp, which may not be given null.
        if (folder == nullptr || std::strcmp(folder, kFolder) != 0 || source == nullptr) return nullptr;
        return host.store().idText(host.store().add(source));
    });
}

int WINAPI BKA_MoveSelectedMessages(LPCSTR, BOOL) { return 0; }

int WINAPI BKA_GetStatus(LPCSTR mailId) {
    // 0 for a mail the store has, -1 for a null or unknown id and also when there is no live host.
    return withHost(-1, [&](Host& host) { return mailId && host.store().source(mailId) ? 0 : -1; });
}

HWND WINAPI BKA_ComposeMail(LPCSTR source) {
    return withHost<HWND>(nullptr, [&](Host& host) { return host.openComposer(source ? source : "").handle(); });
}

LPSTR WINAPI BKA_GetCharSet(LPCSTR mailId, LPSTR buffer, int size) {
    // The caller's buffer is returned on every path, failure included, so a result that is not
    // null does not prove success. A null mail id means the current mail, and an unknown one gives
    // an empty text.
    return withHost<LPSTR>(buffer, [&](Host& host) {
        copyTo(buffer, size, host.charsetOf(mailId));
        return buffer;
    });
}

LPCSTR WINAPI BKA_GetSource(LPCSTR mailId) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) { return mailId ? host.store().source(mailId) : nullptr; });
}

BOOL WINAPI BKA_SetSource(LPCSTR mailId, LPCSTR source) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        return mailId && source && host.store().setSource(mailId, source) ? TRUE : FALSE;
    });
}

LPCSTR WINAPI BKA_GetHeader(LPCSTR mailId) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) -> LPCSTR {
        // The returned pointer outlives the call, so the block is kept per thread.
        // BKA_CompGetHeader has a variable of its own, and a call there leaves this text alone.
        thread_local std::string header;
        const auto source = mailId ? host.store().sourceCopy(mailId) : std::nullopt;
        if (!source) return nullptr;
        header = b2host::HeaderFields::block(*source);
        return header.c_str();
    });
}

LPCSTR WINAPI BKA_GetText(LPSTR mimeType, int size) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) {
        copyTo(mimeType, size, "text/plain");
        return host.viewText();
    });
}

BOOL WINAPI BKA_SetText(int mode, LPCSTR text) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        if (mode != BKC_SETTEXT_VIEW || text == nullptr) return FALSE;
        // Held apart from the mail: viewText returns this text in place of the current mail's,
        // whose source is unchanged.
        host.store().setViewText(text);
        return TRUE;
    });
}

int WINAPI BKA_GetSpecifiedHeader(LPCSTR field, LPSTR buffer, int size) {
    return withHost(-1, [&](Host& host) {
        const char* id = host.store().currentId();
        const auto source = id && field ? host.store().sourceCopy(id) : std::nullopt;
        const auto value = source ? b2host::HeaderFields::value(*source, field) : std::nullopt;
        // The result is the full length, even when the buffer took less: a value of 100 bytes with
        // a size of 10 copies 9 and returns 100, which shows the caller that it was cut. A null
        // buffer just asks for the length. An empty field gives 0, a missing one -1.
        return value ? (copyTo(buffer, size, *value), static_cast<int>(value->size())) : -1;
    });
}

BOOL WINAPI BKA_SetSpecifiedHeader(LPCSTR field, LPCSTR value) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        const char* id = host.store().currentId();
        const auto source = id && field && value ? host.store().sourceCopy(id) : std::nullopt;
        // The field is changed in a copy and the whole source is then stored again. Without a
        // current mail, or with a null field or value, source is empty and nothing is written.
        return source && host.store().setSource(id, b2host::HeaderFields::withValue(*source, field, value)) ? TRUE : FALSE;
    });
}

LPSTR WINAPI BKA_CompGetCharSet(HWND composer, LPSTR buffer, int size) {
    return withHost<LPSTR>(buffer, [&](Host& host) {
        b2host::ComposerMessage* message = composerOf(host, composer);
        // A window that is no composer empties the buffer, so the caller does not read an old
        // charset from it.
        copyTo(buffer, size, message ? message->charset() : "");
        return buffer;
    });
}

LPCSTR WINAPI BKA_CompGetSource(HWND composer) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) -> LPCSTR {
        b2host::ComposerMessage* message = composerOf(host, composer);
        return message ? message->source() : nullptr;
    });
}

BOOL WINAPI BKA_CompSetSource(HWND composer, LPCSTR source) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        b2host::ComposerMessage* message = composerOf(host, composer);
        if (!message || !source) return FALSE;
        message->setSource(source);
        return TRUE;
    });
}

LPCSTR WINAPI BKA_CompGetHeader(HWND composer) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) -> LPCSTR {
        thread_local std::string header;
        b2host::ComposerMessage* message = composerOf(host, composer);
        if (!message) return nullptr;
        header = b2host::HeaderFields::block(message->sourceCopy());
        return header.c_str();
    });
}

int WINAPI BKA_CompGetSpecifiedHeader(HWND composer, LPCSTR field, LPSTR buffer, int size) {
    return withHost(-1, [&](Host& host) {
        b2host::ComposerMessage* message = composerOf(host, composer);
        // No composer, a null field name and a field that is not in the mail all end as nullopt,
        // hence -1; the length rule is that of BKA_GetSpecifiedHeader.
        const auto value = message && field ? b2host::HeaderFields::value(message->sourceCopy(), field) : std::nullopt;
        return value ? (copyTo(buffer, size, *value), static_cast<int>(value->size())) : -1;
    });
}

BOOL WINAPI BKA_CompSetSpecifiedHeader(HWND composer, LPCSTR field, LPCSTR value) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        b2host::ComposerMessage* message = composerOf(host, composer);
        if (!message || !field || !value) return FALSE;
        // Goes through the whole source, so the composer gets the complete mail back with this one
        // field changed.
        message->setSource(b2host::HeaderFields::withValue(message->sourceCopy(), field, value));
        return TRUE;
    });
}

LPCSTR WINAPI BKA_CompGetText(HWND composer, LPSTR mimeType, int size) {
    return withHost<LPCSTR>(nullptr, [&](Host& host) -> LPCSTR {
        b2host::ComposerMessage* message = composerOf(host, composer);
        if (!message) return nullptr;
        copyTo(mimeType, size, "text/plain");
        return message->text();
    });
}

BOOL WINAPI BKA_CompSetText(HWND composer, int mode, LPCSTR text) {
    return withHost<BOOL>(FALSE, [&](Host& host) -> BOOL {
        b2host::ComposerMessage* message = composerOf(host, composer);
        // Mode 0 is the only one taken; with any other the text stays as it was.
        if (!message || mode != 0 || !text) return FALSE;
        message->setText(text);
        return TRUE;
    });
}

// A plug-in gives no path that the host would read: attaching files is the user's business.
BOOL WINAPI BKA_CompAttachFile(HWND, LPCSTR, LPCSTR) { return FALSE; }

// malloc(0) may return null, which a caller would take for lack of memory, so at least one byte is
// asked for.
LPVOID WINAPI BKA_Alloc(DWORD size) { return std::malloc(size == 0 ? 1 : size); }
// With a size of 0 realloc could free the block and return null, and a caller that kept the old
// pointer would then release it twice. Asking for one byte avoids that.
LPVOID WINAPI BKA_ReAlloc(LPVOID memory, DWORD size) { return std::realloc(memory, size == 0 ? 1 : size); }
void WINAPI BKA_Free(LPVOID memory) { std::free(memory); }

LPSTR WINAPI BKA_ISO_2022_JP(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "ISO-2022-JP"); }
LPSTR WINAPI BKA_ISO_2022_KR(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "ISO-2022-KR"); }
// iconv has no HZ; the conversion fails as for any text it cannot take.
LPSTR WINAPI BKA_HZ_GB2312(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "HZ-GB-2312"); }
LPSTR WINAPI BKA_ISO_8859_2(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "ISO-8859-2"); }
LPSTR WINAPI BKA_EUC_JP(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "EUC-JP"); }
LPSTR WINAPI BKA_UTF_7(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "UTF-7"); }
LPSTR WINAPI BKA_UTF_8(LPCSTR text, BOOL encode) { return convertCharset(text, encode, "UTF-8"); }

LPSTR WINAPI BKA_B64Convert(LPCSTR input, int length, int* outLength, BOOL encode) {
    // A negative length would become a huge size in the cast below.
    if (input == nullptr || length < 0) return nullptr;
    return withHost<LPSTR>(nullptr, [&](Host&) -> LPSTR {
        const std::string_view in(input, static_cast<size_t>(length));
        // Encoding cannot fail but decoding can, so the encoded text is wrapped to give both
        // branches the same optional type.
        const auto out = encode ? std::optional(b2host::TextConverters::base64Encode(in))
                                : b2host::TextConverters::base64Decode(in);
        // Decoded data may contain null bytes, so its true length is known only from here. After a
        // failed decoding outLength keeps its old value.
        if (out && outLength) *outLength = static_cast<int>(out->size());
        return newTextOrNull(out);
    });
}

LPSTR WINAPI BKA_QPConvert(LPCSTR input, int length, int* outLength, BOOL encode) {
    if (input == nullptr || length < 0) return nullptr;
    return withHost<LPSTR>(nullptr, [&](Host&) {
        const std::string_view in(input, static_cast<size_t>(length));
        // Unlike base64, both directions yield a text for any input, so null here comes only from
        // a failed allocation or from withHost.
        const std::string out = encode ? b2host::TextConverters::quotedPrintableEncode(in)
                                       : b2host::TextConverters::quotedPrintableDecode(in);
        if (outLength) *outLength = static_cast<int>(out.size());
        return newText(std::string_view(out));
    });
}

LPSTR WINAPI BKA_MIMEHeader(LPCSTR in, LPSTR charset, int size, BOOL encode) {
    if (in == nullptr) return nullptr;
    return withHost<LPSTR>(nullptr, [&](Host& host) -> LPSTR {
        // The charset parameter changes its role: when encoding it is read as the name of the
        // charset to use, null counting as empty, and size is ignored. When decoding it is a
        // buffer of that size, which receives the charset found in the header.
        if (encode) return newText(std::string_view(host.converters().encodeHeader(in, charset ? charset : "")));
        copyTo(charset, size, b2host::TextConverters::headerCharset(in));
        return newText(std::string_view(host.converters().decodeHeader(in)));
    });
}

LPSTR WINAPI BKA_SerializeRcpts(LPCSTR addresses) {
    if (addresses == nullptr) return nullptr;
    return withHost<LPSTR>(nullptr, [&](Host&) { return newText(std::string_view(b2host::TextConverters::serializeRecipients(addresses))); });
}

// A headless host is always on line.
BOOL WINAPI BKA_Connect(BOOL) { return TRUE; }

}  // extern "C"

namespace b2host {

// The cast to FARPROC would hide a wrong signature, and the plug-in would then call the function
// with the wrong arguments. The assertion compares each function with its PFN_ type first, so a
// mismatch stops the build.
#define B2HOST_EXPORT(name)                                                                  \
    static_assert(std::is_same_v<decltype(&BKA_##name), PFN_BKA_##name>, "BKA_" #name);     \
    exports.push_back({"BKA_" #name, reinterpret_cast<FARPROC>(&BKA_##name)});

std::vector<win32::HostExport> HostExports::table() {
    std::vector<win32::HostExport> exports;
    // Expands the macro once for each function in the list, so a name listed there without a
    // function here does not compile, and a function here that is not listed is not exported.
    BKA_FUNCTION_LIST(B2HOST_EXPORT)
    return exports;
}

// The Host constructor calls this, so the table is in place before loadPlugIn can bring in code
// that looks the functions up.
void HostExports::install() { win32::setHostExports(table()); }

#undef B2HOST_EXPORT

}  // namespace b2host
