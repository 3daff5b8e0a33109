// The exports of PGPSC.DLL, the library that keeps PGP's log. The plug-in finds SendPGPlogMsg at
// run time; the host calls SetPGPlogSink (through the handle of its own LoadLibraryA of
// "PGPSC.DLL") to choose where the log goes before it loads the plug-in.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Appends the text, stamped with the local date and time, to the log. Returns 1 when it was
// written, 0 when there was no text or the log could not be written. C calling convention.
int SendPGPlogMsg(HWND window, const char* text);

// The log goes to the file at path, appended to and made if missing (readable by its owner
// only); a null or empty path chooses standard error, the default. Returns 1 on success, 0 when
// the file cannot be opened, which keeps the log where it was.
int SetPGPlogSink(const char* path);

typedef int (*PFN_SendPGPlogMsg)(HWND window, const char* text);
typedef int (*PFN_SetPGPlogSink)(const char* path);

#ifdef __cplusplus
}
#endif
