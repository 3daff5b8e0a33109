// The caption-less host commands through which a job's result reaches the host on its own
// window thread: the worker sends the job's window their WM_COMMAND and waits. They find the
// result through the worker of the shared state, also while the unload stops the worker, and take
// it over as they hand it on. Run at any other time (no hand-back in flight, or its result taken
// already) they do nothing.
#pragma once

#include <windows.h>

// The whole result mail becomes the composer's message; the composer is enabled first.
void WINAPI WriteComposerSource(HWND composer, LPARAM parameter);
// The mail's text becomes the composer's text, converted back with the composer's character
// set as it was converted before the job.
void WINAPI WriteComposerText(HWND composer, LPARAM parameter);
// The whole result mail becomes the host's message "TEMP"; the current mail is left as it was.
void WINAPI WriteTempMail(HWND window, LPARAM parameter);
// The mail's text becomes what the message view shows, converted back with the character set
// of the mail the host shows.
void WINAPI WriteViewText(HWND window, LPARAM parameter);
// The whole result mail replaces the current mail.
void WINAPI WriteCurrentMail(HWND window, LPARAM parameter);
