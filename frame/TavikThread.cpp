// The worker thread and its job dispatch.
#include "frame/TavikThread.h"

#include "mail/PgpMail.h"

namespace {

constexpr char kHiddenWindowClass[] = "TAVIKHIDECLASS";

}  // namespace

// A job message, the engine operation it runs and the write-back that a success hands back.
struct TavikThread::Job {
    UINT message;
    bool (Tavik::*operation)(HWND window, PGPContextRef context);
    bool outgoing;  // the write-back follows the PGP/MIME choice of the job's dialog
    int key;        // the write-back of an incoming job
};

const TavikThread::Job TavikThread::s_jobs[] = {
    {WM_JOB_ENCRYPT, &Tavik::Encrypt, true, 0},
    {WM_JOB_SIGN, &Tavik::Sign, true, 0},
    {WM_JOB_SIGN_AND_ENCRYPT, &Tavik::SignAndEncrypt, true, 0},
    {WM_JOB_DECRYPT_MIME, &Tavik::DecryptMime, false, kWriteTempMail},
    {WM_JOB_DECRYPT_INLINE, &Tavik::DecryptInline, false, kWriteViewText},
};

const TavikThread::Job* TavikThread::FindJob(UINT message) {
    for (const auto& job : s_jobs)
        if (job.message == message) return &job;
    return nullptr;
}

DWORD TavikThread::s_workerSlot = TLS_OUT_OF_INDEXES;

TavikThread::TavikThread(HINSTANCE instance, DWORD workerSlot)
    : TavikThread(instance, workerSlot, std::make_unique<Tavik>(instance)) {}

TavikThread::TavikThread(HINSTANCE instance, DWORD workerSlot, std::unique_ptr<Tavik> engine)
    : m_instance(instance), m_engine(std::move(engine)) {
    s_workerSlot = workerSlot;
}

TavikThread::~TavikThread() {
    Stop();
}

bool TavikThread::Start() {
    if (m_thread) return false;
    m_thread.reset(::CreateThread(nullptr, 0, &TavikThread::Run, this, 0, nullptr));
    if (!m_thread) return false;
    // Jobs posted right after the start must find the hidden window.
    m_ready.acquire();
    return true;
}

void TavikThread::Stop() {
    if (!m_thread) return;
    if (const HWND hidden = m_hiddenWindow.load()) ::SendMessageA(hidden, WM_DESTROY, 0, 0);
    // The thread runs code of this object until its very end, and on its way there it may still
    // send this thread messages (a job's hand-back runs its write-back command here; the end of
    // its last job, or of a job it gives back, enables the job's window): they are served while
    // waiting. Peeking serves them and leaves what was posted to this thread alone.
    const HANDLE thread = m_thread.get();
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    m_thread.reset();
}

DWORD WINAPI TavikThread::Run(LPVOID self) {
    auto* worker = static_cast<TavikThread*>(self);
    const bool opened = worker->Open();
    worker->m_ready.release();
    if (opened) worker->Serve();
    worker->Close();
    return 0;
}

bool TavikThread::Open() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TavikThread::HiddenWindowProc;
    windowClass.hInstance = m_instance;
    windowClass.lpszClassName = kHiddenWindowClass;
    // Registered already when an earlier worker of this module did not get as far as Close.
    ::RegisterClassExA(&windowClass);

    if (!::TlsSetValue(s_workerSlot, this)) return false;
    if (::PGPNewContext(kPGPsdkAPIVersion, &m_context) != kPGPError_NoErr) return false;
    const HWND hidden = ::CreateWindowExA(0, kHiddenWindowClass, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                                          m_instance, nullptr);
    if (!hidden) return false;
    ::ShowWindow(hidden, SW_HIDE);
    m_hiddenWindow = hidden;
    return true;
}

void TavikThread::Serve() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

// What the thread made goes with it: a window class left registered would point into this
// module after it is unloaded. A job accepted but still queued when the loop ended went with the
// window; once no post can reach the window any more, that job is given back.
void TavikThread::Close() {
    if (const HWND hidden = m_hiddenWindow.exchange(nullptr)) ::DestroyWindow(hidden);
    if (m_postedJob.exchange(0) != 0) EndJob();
    ::UnregisterClassA(kHiddenWindowClass, m_instance);
    if (m_context) ::PGPFreeContext(m_context);
    m_context = nullptr;
}

LRESULT CALLBACK TavikThread::HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* worker = static_cast<TavikThread*>(::TlsGetValue(s_workerSlot));
    if (!worker) return ::DefWindowProcA(window, message, wParam, lParam);
    return worker->HandleMessage(window, message, wParam, lParam);
}

LRESULT TavikThread::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    if (const Job* job = FindJob(message)) {
        RunJob(*job);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void TavikThread::RunJob(const Job& job) {
    // Any program can post to a window: only the message of an accepted post runs a job.
    UINT posted = job.message;
    if (!m_postedJob.compare_exchange_strong(posted, 0)) return;
    if (RunEngine(job)) HandBack(WriteBackKey(job));
    EndJob();
}

// The window is enabled before the flag is freed: a post that follows at once disables its own
// window for its job, which this enable must not undo.
void TavikThread::EndJob() {
    m_jobMail.reset();
    ::EnableWindow(m_hostWindow, TRUE);
    ::InterlockedExchange(&m_idle, 1);
}

// An engine that throws has failed the job.
bool TavikThread::RunEngine(const Job& job) {
    try {
        return (m_engine.get()->*job.operation)(m_hostWindow, m_context);
    } catch (...) {
        return false;
    }
}

// An outgoing job's dialog has just chosen the form of its result.
int TavikThread::WriteBackKey(const Job& job) {
    if (!job.outgoing) return job.key;
    return m_engine->IsPgpMime() ? kWriteComposerSource : kWriteComposerText;
}

// The host runs the write-back command on its own thread before SendMessage returns.
void TavikThread::HandBack(int key) {
    const auto id = m_jobCommandIds.find(key);
    if (id == m_jobCommandIds.end()) return;
    m_handingBack = true;
    ::SendMessageA(m_hostWindow, WM_COMMAND, static_cast<WPARAM>(id->second), 0);
    m_handingBack = false;
}

PgpMail* TavikThread::HandBackMail() {
    return m_handingBack.exchange(false) ? m_engine->GetMail() : nullptr;
}

bool TavikThread::Post(UINT message, HWND window, std::unique_ptr<PgpMail>& mail) {
    // The worker reads the ids of the registration in force when the job was accepted; the
    // host may register commands again (a new composer) while the job runs.
    auto commandIds = m_commandIds;
    if (::InterlockedExchange(&m_idle, 0) != 1) return false;
    const HWND hidden = m_hiddenWindow.load();
    if (!hidden) {
        ::InterlockedExchange(&m_idle, 1);
        return false;
    }
    ::EnableWindow(window, FALSE);
    m_hostWindow = window;
    m_jobCommandIds = std::move(commandIds);
    m_engine->SetMail(mail.get());
    m_jobMail = std::move(mail);
    m_postedJob = message;
    if (::PostMessageA(hidden, message, 0, 0)) return true;
    // The window went meanwhile, with the worker's loop. Unless the worker's end has given the
    // job back already, it is refused and the mail stays with the caller.
    UINT posted = message;
    if (!m_postedJob.compare_exchange_strong(posted, 0)) return true;
    mail = std::move(m_jobMail);
    ::EnableWindow(window, TRUE);
    ::InterlockedExchange(&m_idle, 1);
    return false;
}

bool TavikThread::PostEncrypt(HWND window, std::unique_ptr<PgpMail>& mail) {
    return Post(WM_JOB_ENCRYPT, window, mail);
}

bool TavikThread::PostSign(HWND window, std::unique_ptr<PgpMail>& mail) {
    return Post(WM_JOB_SIGN, window, mail);
}

bool TavikThread::PostSignAndEncrypt(HWND window, std::unique_ptr<PgpMail>& mail) {
    return Post(WM_JOB_SIGN_AND_ENCRYPT, window, mail);
}

bool TavikThread::PostDecryptMime(HWND window, std::unique_ptr<PgpMail>& mail) {
    return Post(WM_JOB_DECRYPT_MIME, window, mail);
}

bool TavikThread::PostDecryptInline(HWND window, std::unique_ptr<PgpMail>& mail) {
    return Post(WM_JOB_DECRYPT_INLINE, window, mail);
}
