// The binary interface between the B2 host and its plug-ins: the signatures of the host's 54
// exported BKA_ functions (looked up by name in the host executable), the BKC_ callbacks a
// plug-in exports, and the plug-in information record. The host and the plug-in both include
// this header so that the two sides agree.
//
// Texts are 8-bit and NUL-terminated. Unless said otherwise a returned text belongs to the host
// and stays valid until the next call of the same function: callers copy it. A text marked "new"
// is allocated with BKA_Alloc and the caller releases it with BKA_Free. A buffer argument is
// filled with a NUL-terminated text cut to size - 1 characters.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Command targets of BKA_RegisterCommand.
enum { BKC_TARGET_MAIN = 0, BKC_TARGET_COMPOSER = 10 };

// Menu types of BKC_OnMenuInit.
enum { BKC_MENU_MAIN = 0, BKC_MENU_COMPOSER = 10 };

// BKA_SetText mode that replaces what the message view shows (the stored mail is not written).
enum { BKC_SETTEXT_VIEW = -2 };

// A command callback: run by the host on its window thread when the window gets WM_COMMAND
// with the command's id.
typedef void(WINAPI* BKC_COMMAND_CALLBACK)(HWND window, LPARAM parameter);
// An update callback of a command: returns nonzero when the command is available in the window.
typedef int(WINAPI* BKC_UI_CALLBACK)(HWND window, LPARAM parameter);

// The host's functions.
// Host version as major * 100 + minor.
typedef int(WINAPI* PFN_BKA_GetVersion)(void);
// Runs a named host command (for example "TextTop") in the window; nonzero on success.
typedef int(WINAPI* PFN_BKA_Command)(HWND window, LPCSTR command);
// Any of the out pointers may be null.
typedef BOOL(WINAPI* PFN_BKA_GetWindowHandles)(HWND* mainWindow, HWND* treeView, HWND* listView, HWND* messageView);
// Returns the new command's id, 0 when it could not be registered. An empty description makes
// a command without a caption in the host's command list.
typedef int(WINAPI* PFN_BKA_RegisterCommand)(LPCSTR description, int target, BKC_COMMAND_CALLBACK callback);
typedef BOOL(WINAPI* PFN_BKA_RegisterUICallback)(int commandId, BKC_UI_CALLBACK callback);
// The three folder getters return the length of the text, 0 on failure.
typedef int(WINAPI* PFN_BKA_GetDataFolder)(LPSTR buffer, int size);
typedef int(WINAPI* PFN_BKA_GetTempFolder)(LPSTR buffer, int size);
// Makes a new, empty file in the temporary folder and writes its path into the buffer.
typedef int(WINAPI* PFN_BKA_GetTempFileName)(LPCSTR prefix, LPSTR buffer, int size);
typedef LPCSTR(WINAPI* PFN_BKA_GetCurrentMailBox)(void);
typedef BOOL(WINAPI* PFN_BKA_SetCurrentMailBox)(LPCSTR mailBox);
typedef LPCSTR(WINAPI* PFN_BKA_GetCurrentFolder)(void);
typedef BOOL(WINAPI* PFN_BKA_SetCurrentFolder)(LPCSTR folder);
typedef int(WINAPI* PFN_BKA_GetFolderDisplayName)(LPCSTR folder, LPSTR buffer, int size);
// Shows the text in the window's status line.
typedef void(WINAPI* PFN_BKA_SetMessageText)(HWND window, LPCSTR text);
// The id of the current mail, null when there is none.
typedef LPCSTR(WINAPI* PFN_BKA_GetCurrentMail)(void);
typedef BOOL(WINAPI* PFN_BKA_SetCurrentMail)(LPCSTR mailId);
// The id of the mail after mailId in the current folder (the first one for null), null at the
// end; with selectedOnly only selected mails count.
typedef LPCSTR(WINAPI* PFN_BKA_GetNextMail)(LPCSTR mailId, BOOL selectedOnly);
typedef BOOL(WINAPI* PFN_BKA_SetSel)(LPCSTR mailId, BOOL select);
// Stores the source as a new mail in the folder and returns the new mail's id, null on failure.
typedef LPCSTR(WINAPI* PFN_BKA_AppendMessage)(LPCSTR folder, LPCSTR source);
// Returns how many mails were moved (or copied).
typedef int(WINAPI* PFN_BKA_MoveSelectedMessages)(LPCSTR folder, BOOL copy);
// The mail's status flags, -1 for an unknown mail.
typedef int(WINAPI* PFN_BKA_GetStatus)(LPCSTR mailId);
// Opens a composer on the source (an empty one for null) and returns its window.
typedef HWND(WINAPI* PFN_BKA_ComposeMail)(LPCSTR source);
// Writes the character set name of the mail (of the mail in the message view for a null id)
// into the buffer, "" when it declares none, and returns the buffer.
typedef LPSTR(WINAPI* PFN_BKA_GetCharSet)(LPCSTR mailId, LPSTR buffer, int size);
// The mail's whole source, null when the mail is unknown.
typedef LPCSTR(WINAPI* PFN_BKA_GetSource)(LPCSTR mailId);
// Replaces the mail's whole source.
typedef BOOL(WINAPI* PFN_BKA_SetSource)(LPCSTR mailId, LPCSTR source);
// The mail's header block, null when the mail is unknown.
typedef LPCSTR(WINAPI* PFN_BKA_GetHeader)(LPCSTR mailId);
// The text the message view shows; its MIME type goes into the buffer.
typedef LPCSTR(WINAPI* PFN_BKA_GetText)(LPSTR mimeType, int size);
// With mode BKC_SETTEXT_VIEW: what the message view shows becomes the text.
typedef BOOL(WINAPI* PFN_BKA_SetText)(int mode, LPCSTR text);
// A field of the current mail: its value into the buffer; returns the value's length, -1 when
// the field is missing.
typedef int(WINAPI* PFN_BKA_GetSpecifiedHeader)(LPCSTR field, LPSTR buffer, int size);
typedef BOOL(WINAPI* PFN_BKA_SetSpecifiedHeader)(LPCSTR field, LPCSTR value);
// The composer's variants of the mail functions above.
typedef LPSTR(WINAPI* PFN_BKA_CompGetCharSet)(HWND composer, LPSTR buffer, int size);
typedef LPCSTR(WINAPI* PFN_BKA_CompGetSource)(HWND composer);
typedef BOOL(WINAPI* PFN_BKA_CompSetSource)(HWND composer, LPCSTR source);
typedef LPCSTR(WINAPI* PFN_BKA_CompGetHeader)(HWND composer);
typedef int(WINAPI* PFN_BKA_CompGetSpecifiedHeader)(HWND composer, LPCSTR field, LPSTR buffer, int size);
typedef BOOL(WINAPI* PFN_BKA_CompSetSpecifiedHeader)(HWND composer, LPCSTR field, LPCSTR value);
// The composer's text as the user sees it; its MIME type goes into the buffer.
typedef LPCSTR(WINAPI* PFN_BKA_CompGetText)(HWND composer, LPSTR mimeType, int size);
// With mode 0 the composer's text becomes the text.
typedef BOOL(WINAPI* PFN_BKA_CompSetText)(HWND composer, int mode, LPCSTR text);
typedef BOOL(WINAPI* PFN_BKA_CompAttachFile)(HWND composer, LPCSTR path, LPCSTR mimeType);
// Memory that host and plug-in hand to each other.
typedef LPVOID(WINAPI* PFN_BKA_Alloc)(DWORD size);
typedef LPVOID(WINAPI* PFN_BKA_ReAlloc)(LPVOID memory, DWORD size);
typedef void(WINAPI* PFN_BKA_Free)(LPVOID memory);
// Character set converters: with encode the text goes from the ANSI code page into the named
// set, without it back. They return new text, null when the text cannot be converted.
typedef LPSTR(WINAPI* PFN_BKA_ISO_2022_JP)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_ISO_2022_KR)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_HZ_GB2312)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_ISO_8859_2)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_EUC_JP)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_UTF_7)(LPCSTR text, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_UTF_8)(LPCSTR text, BOOL encode);
// Transfer encodings of length bytes; new output of *outLength bytes with a NUL after them.
typedef LPSTR(WINAPI* PFN_BKA_B64Convert)(LPCSTR input, int length, int* outLength, BOOL encode);
typedef LPSTR(WINAPI* PFN_BKA_QPConvert)(LPCSTR input, int length, int* outLength, BOOL encode);
// Without encode: decodes the RFC 2047 words of a header value into the ANSI code page (new
// text) and writes the character set they were in into the buffer. With encode: encodes the
// value into words of the character set named in the buffer.
typedef LPSTR(WINAPI* PFN_BKA_MIMEHeader)(LPCSTR in, LPSTR charset, int size, BOOL encode);
// An address list header value as the bare addresses separated by "," (new text).
typedef LPSTR(WINAPI* PFN_BKA_SerializeRcpts)(LPCSTR addresses);
// Goes on line (connect) or off line; nonzero on success.
typedef BOOL(WINAPI* PFN_BKA_Connect)(BOOL connect);

// The 54 host functions by name without the BKA_ prefix, in the order a plug-in binds them.
#define BKA_FUNCTION_LIST(X)                                                                           \
    X(GetVersion) X(Command) X(GetWindowHandles) X(RegisterCommand) X(RegisterUICallback)             \
    X(GetDataFolder) X(GetTempFolder) X(GetTempFileName) X(GetCurrentMailBox) X(SetCurrentMailBox)    \
    X(GetCurrentFolder) X(SetCurrentFolder) X(GetFolderDisplayName) X(SetMessageText)                 \
    X(GetCurrentMail) X(SetCurrentMail) X(GetNextMail) X(SetSel) X(AppendMessage)                     \
    X(MoveSelectedMessages) X(GetStatus) X(ComposeMail) X(GetCharSet) X(GetSource) X(SetSource)       \
    X(GetHeader) X(GetText) X(SetText) X(GetSpecifiedHeader) X(SetSpecifiedHeader) X(CompGetCharSet)  \
    X(CompGetSource) X(CompSetSource) X(CompGetHeader) X(CompGetSpecifiedHeader)                      \
    X(CompSetSpecifiedHeader) X(CompGetText) X(CompSetText) X(CompAttachFile) X(Alloc) X(ReAlloc)     \
    X(Free) X(ISO_2022_JP) X(ISO_2022_KR) X(HZ_GB2312) X(ISO_8859_2) X(EUC_JP) X(UTF_7) X(UTF_8)      \
    X(B64Convert) X(QPConvert) X(MIMEHeader) X(SerializeRcpts) X(Connect)

enum { BKA_FUNCTION_COUNT = 54 };

// Sizes of the plug-in information record's texts, each with its terminating NUL.
enum { BKPLUGININFO_NAME_SIZE = 80, BKPLUGININFO_DESCRIPTION_SIZE = 256 };

// Filled by BKC_OnPlugInInfo. The host owns it.
typedef struct BKPLUGININFO {
    char name[BKPLUGININFO_NAME_SIZE];
    char vendor[BKPLUGININFO_NAME_SIZE];
    char version[BKPLUGININFO_NAME_SIZE];
    char description[BKPLUGININFO_DESCRIPTION_SIZE];
} BKPLUGININFO, *LPBKPLUGININFO;

// The callbacks a plug-in exports. All return 0.
int WINAPI BKC_OnStart(void);
int WINAPI BKC_OnExit(void);
// type: BKC_MENU_MAIN or BKC_MENU_COMPOSER; window is the main window or the composer.
int WINAPI BKC_OnMenuInit(HWND window, HMENU menu, int type);
int WINAPI BKC_OnPlugInInfo(LPBKPLUGININFO info);
int WINAPI BKC_OnOpenFolder(LPCSTR folder);
int WINAPI BKC_OnOpenMail(LPCSTR mailId);
// path: the file holding the mail about to be sent.
int WINAPI BKC_OnSend(LPCSTR path);
int WINAPI BKC_OnFinishRetrieve(int count);
int WINAPI BKC_OnPlugInSetup(HWND window);
// mode: 0 new mail, 1 reply, 2 forward, 3 an existing draft.
int WINAPI BKC_OnOpenCompose(HWND composer, int mode);
int WINAPI BKC_OnOutgoing(HWND window, int mode);
int WINAPI BKC_OnRetrieve(LPCSTR message, LPCSTR mailId);
int WINAPI BKC_OnKeyDispatch(HWND window, int key, int shift);
int WINAPI BKC_OnEveryMinute(void);

// The callbacks as the host looks them up.
typedef int(WINAPI* PFN_BKC_OnStart)(void);
typedef int(WINAPI* PFN_BKC_OnExit)(void);
typedef int(WINAPI* PFN_BKC_OnMenuInit)(HWND window, HMENU menu, int type);
typedef int(WINAPI* PFN_BKC_OnPlugInInfo)(LPBKPLUGININFO info);
typedef int(WINAPI* PFN_BKC_OnOpenFolder)(LPCSTR folder);
typedef int(WINAPI* PFN_BKC_OnOpenMail)(LPCSTR mailId);
typedef int(WINAPI* PFN_BKC_OnSend)(LPCSTR path);
typedef int(WINAPI* PFN_BKC_OnFinishRetrieve)(int count);
typedef int(WINAPI* PFN_BKC_OnPlugInSetup)(HWND window);
typedef int(WINAPI* PFN_BKC_OnOpenCompose)(HWND composer, int mode);
typedef int(WINAPI* PFN_BKC_OnOutgoing)(HWND window, int mode);
typedef int(WINAPI* PFN_BKC_OnRetrieve)(LPCSTR message, LPCSTR mailId);
typedef int(WINAPI* PFN_BKC_OnKeyDispatch)(HWND window, int key, int shift);
typedef int(WINAPI* PFN_BKC_OnEveryMinute)(void);

#ifdef __cplusplus
}
#endif
