// Following a job from its command to its end through its window's messages.
#include "JobWatch.h"

#include <algorithm>

namespace b2host {

void JobWatch::invoking(HWND window) { m_jobs[window] = Job{}; }

JobWatch::Outcome JobWatch::invoked(HWND window) {
    Job& job = m_jobs[window];
    if (job.refused) {
        m_jobs.erase(window);
        return Outcome::Refused;
    }
    if (!job.disabled) {
        m_jobs.erase(window);
        return Outcome::NotStarted;
    }
    if (job.state == State::Invoking) job.state = State::Running;
    return Outcome::Started;
}

void JobWatch::statusShown(HWND window) {
    const auto it = m_jobs.find(window);
    if (it != m_jobs.end() && it->second.state == State::Invoking) it->second.refused = true;
}

void JobWatch::enableChanged(HWND window, bool enabled, bool insideCallback) {
    const auto it = m_jobs.find(window);
    if (it == m_jobs.end()) return;
    Job& job = it->second;
    if (job.state == State::Invoking) {
        if (!enabled) {
            job.disabled = true;
        } else if (job.disabled && !job.reenabled) {
            job.reenabled = true;
            ::EnableWindow(window, FALSE);
        }
        return;
    }
    if (job.state == State::Running && enabled && !insideCallback) job.state = State::Ended;
}

void JobWatch::writeBackDone(HWND window) {
    const auto it = m_jobs.find(window);
    if (it == m_jobs.end() || it->second.state != State::Running) return;
    it->second.wroteBack = true;
    // The worker enables the window once the write-back has returned; a write-back that enabled
    // it itself (the composer's whole message) has left nothing more to wait for.
    if (::IsWindowEnabled(window)) it->second.state = State::Ended;
}

bool JobWatch::reenabledWhileRunning(HWND window) const {
    const auto it = m_jobs.find(window);
    return it != m_jobs.end() && it->second.reenabled && it->second.state == State::Running;
}

void JobWatch::ended(HWND window) {
    const auto it = m_jobs.find(window);
    if (it == m_jobs.end() || it->second.state != State::Running) return;
    it->second.state = State::Ended;
    ::EnableWindow(window, TRUE);
}

bool JobWatch::running() const {
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto& j) { return j.second.state != State::Ended; });
}

bool JobWatch::wroteBack(HWND window) const {
    const auto it = m_jobs.find(window);
    return it != m_jobs.end() && it->second.wroteBack;
}

void JobWatch::clear() { m_jobs.clear(); }

}  // namespace b2host
