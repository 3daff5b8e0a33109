// The caption-less host commands through which a job's result reaches the host on its own
// window thread: the worker sends the job's window their WM_COMMAND and waits. Run at any other
// time (no hand-back in flight) they do nothing.
#pragma once

#include <windows.h>

// The whole result mail becomes the composer's message.
void WINAPI WriteComposerSource(HWND composer, LPARAM parameter);
// The mail's text becomes the composer's text.
void WINAPI WriteComposerText(HWND composer, LPARAM parameter);
// The whole result mail becomes the host's message "TEMP"; the current mail is left as it was.
void WINAPI WriteTempMail(HWND window, LPARAM parameter);
// The mail's text becomes what the message view shows.
void WINAPI WriteViewText(HWND window, LPARAM parameter);
// The whole result mail replaces the current mail.
void WINAPI WriteCurrentMail(HWND window, LPARAM parameter);
