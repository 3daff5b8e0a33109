// What the host knows of the plug-in's jobs, seen from its window thread. A job's end shows in
// the messages its window gets: the plug-in disables the window when it accepts a job and
// enables it again at the end (WM_ENABLE sent from the worker), and a successful job hands its
// result back with a caption-less command. A refused job shows a status text instead.
#pragma once

#include <windows.h>

#include <map>

namespace b2host {

class JobWatch final {
public:
    enum class Outcome {
        NotStarted,  // the command neither started a job nor refused one
        Refused,     // a job was in flight: the plug-in showed its refusal
        Started      // a job runs now
    };

    // A user command is about to run in window.
    void invoking(HWND window);
    // The command's callback has returned: whether a job runs now.
    Outcome invoked(HWND window);

    void statusShown(HWND window);
    // insideCallback: the change comes from plug-in code running on this thread.
    void enableChanged(HWND window, bool enabled, bool insideCallback);
    // A caption-less command (a write-back) has run in window.
    void writeBackDone(HWND window);

    // The callback re-enabled its window while the job runs (the composer stays usable during
    // encryption), so the job's end will not show as an enable change unless the host disables
    // the window again; that is done as it happens, and this tells the caller to confirm that
    // the job had not ended before.
    bool reenabledWhileRunning(HWND window) const;
    // The job in window is known to have ended (the host found the worker idle).
    void ended(HWND window);

    bool running() const;
    bool wroteBack(HWND window) const;
    void clear();

private:
    enum class State { Invoking, Running, Ended };
    struct Job {
        State state = State::Invoking;
        bool refused = false;
        bool disabled = false;
        bool reenabled = false;
        bool wroteBack = false;
    };

    std::map<HWND, Job> m_jobs;
};

}  // namespace b2host
