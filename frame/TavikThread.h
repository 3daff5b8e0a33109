// The worker: one thread with a hidden window that receives PGP jobs one at a time, runs them
// on the engine, and hands a successful result back to the host's window thread by sending the
// job's host window the WM_COMMAND of a write-back command.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <semaphore>

#include "pgp/Tavik.h"
#include "pgpsdk/PGPsdk.h"

class PgpMail;

// Job messages of the hidden window.
enum : UINT {
    WM_JOB_ENCRYPT = WM_USER + 1,
    WM_JOB_SIGN = WM_USER + 2,
    WM_JOB_SIGN_AND_ENCRYPT = WM_USER + 3,
    WM_JOB_DECRYPT_MIME = WM_USER + 5,
    WM_JOB_DECRYPT_INLINE = WM_USER + 6,
};

// Keys under which CommandIds holds the host command ids of the write-back commands.
enum WriteBackKey : int {
    kWriteCurrentMail = 1,
    kWriteTempMail = 2,
    kWriteComposerSource = 3,
    kWriteViewText = 6,
    kWriteComposerText = 7,
};

class TavikThread final {
public:
    // workerSlot: the thread-local storage index through which the hidden window finds its
    // worker.
    TavikThread(HINSTANCE instance, DWORD workerSlot);
    TavikThread(HINSTANCE instance, DWORD workerSlot, std::unique_ptr<Tavik> engine);
    // Stops a worker thread that is still running: the thread must not outlive the object. The
    // write-back commands find the worker through the shared state, so the unload stops it
    // before it clears that pointer; a hand-back served here would find none and write nothing.
    virtual ~TavikThread();
    TavikThread(const TavikThread&) = delete;
    TavikThread& operator=(const TavikThread&) = delete;

    // Starts the worker thread and returns once it serves jobs, or has given up; false when
    // the thread could not be started or is running already (a thread whose loop ended on its
    // own counts until Stop has waited for its end). It begins idle: whatever ended the last
    // thread's loop, that thread gave back the job it had accepted and not run.
    bool Start();
    // Ends the worker thread and returns after its end, serving what the thread sends the
    // calling thread meanwhile: a job that ends during the wait still gets its hand-back and
    // enables its window.
    void Stop();

    // Hand a job over; true when accepted, and the job then owns the mail. A job is refused
    // while another is in flight or when the worker does not run; the mail then stays with the
    // caller. The host window stays disabled while an accepted job runs. An accepted job that
    // will not run, because the worker's loop ended before it, is given back as a failed job
    // ends: its mail is deleted, its window enabled and the flag freed.
    bool PostEncrypt(HWND window, std::unique_ptr<PgpMail>& mail);
    bool PostSign(HWND window, std::unique_ptr<PgpMail>& mail);
    bool PostSignAndEncrypt(HWND window, std::unique_ptr<PgpMail>& mail);
    bool PostDecryptMime(HWND window, std::unique_ptr<PgpMail>& mail);
    bool PostDecryptInline(HWND window, std::unique_ptr<PgpMail>& mail);

    // Write-back key to host command id, filled by the menu set-up on the host's thread.
    std::map<int, int>& CommandIds() { return m_commandIds; }

    // The window that receives the job messages; null while the worker thread does not run.
    HWND HiddenWindow() const { return m_hiddenWindow.load(); }

    // The result mail while a hand-back is in flight (the worker waits for the write-back
    // command meanwhile), once: the write-back takes the result over as it hands it to the host,
    // so a command run again finds none. None at any other time.
    PgpMail* HandBackMail();

private:
    struct Job;
    static const Job s_jobs[];
    static const Job* FindJob(UINT message);

    static DWORD WINAPI Run(LPVOID self);
    static LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool Open();
    void Close();
    void Serve();
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunJob(const Job& job);
    void EndJob();
    bool RunEngine(const Job& job);
    int WriteBackKey(const Job& job);
    void HandBack(int key);
    bool Post(UINT message, HWND window, std::unique_ptr<PgpMail>& mail);

    struct HandleCloser {
        void operator()(HANDLE handle) const { ::CloseHandle(handle); }
    };

    LONG volatile m_idle = 1;  // 1 while no job is in flight, 0 while one is
    HINSTANCE m_instance;
    HWND m_hostWindow = nullptr;
    std::atomic<HWND> m_hiddenWindow = nullptr;
    std::map<int, int> m_commandIds;
    std::unique_ptr<void, HandleCloser> m_thread;
    PGPContextRef m_context = nullptr;
    std::unique_ptr<Tavik> m_engine;

    // What an accepted job carries from the host's thread to the worker.
    std::unique_ptr<PgpMail> m_jobMail;
    std::map<int, int> m_jobCommandIds;
    // The message of the accepted job not yet served. Whoever takes it (exchanging it for 0)
    // ends that job: the worker that runs it, the loop's end that drops it, or the post whose
    // message could not be queued.
    std::atomic<UINT> m_postedJob = 0;
    std::atomic<bool> m_handingBack = false;
    std::binary_semaphore m_ready{0};

    static DWORD s_workerSlot;
};
