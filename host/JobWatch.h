// What the host learns of the job a user command starts, from the messages that the command's
// window gets while the command runs and while the job runs: the plug-in disables the window
// when it accepts a job (the encrypt command enables it again at once), shows a status text when
// it refuses one, and a successful job hands its result back with a caption-less command.
#pragma once

#include <windows.h>

namespace b2host {

class JobWatch final {
public:
    enum class Outcome {
        NotStarted,  // the command neither started a job nor refused one
        Refused,     // a job was in flight: the plug-in showed its refusal
        Started      // a job runs now
    };

    // A user command is about to run in window; what was watched before is forgotten.
    void invoking(HWND window);
    // The command's callback has returned.
    Outcome invoked();

    void statusShown(HWND window);
    void enableChanged(HWND window, bool enabled);
    // A caption-less command (a write-back) has run in window.
    void writeBackDone(HWND window);
    // Whether the started job handed a result back.
    bool wroteBack() const { return m_wroteBack; }

private:
    HWND m_window = nullptr;
    bool m_invoking = false;
    bool m_refused = false;
    bool m_disabled = false;
    bool m_wroteBack = false;
};

}  // namespace b2host
