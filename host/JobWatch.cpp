// Following a user command and its job through the messages of its window.
#include "JobWatch.h"

namespace b2host {

void JobWatch::invoking(HWND window) {
    m_window = window;
    m_invoking = true;
    m_refused = m_disabled = m_wroteBack = false;
}

JobWatch::Outcome JobWatch::invoked() {
    m_invoking = false;
    if (m_refused) return Outcome::Refused;
    return m_disabled ? Outcome::Started : Outcome::NotStarted;
}

void JobWatch::statusShown(HWND window) {
    if (m_invoking && window == m_window) m_refused = true;
}

void JobWatch::enableChanged(HWND window, bool enabled) {
    if (m_invoking && window == m_window && !enabled) m_disabled = true;
}

void JobWatch::writeBackDone(HWND window) {
    if (!m_invoking && window == m_window) m_wroteBack = true;
}

}  // namespace b2host
