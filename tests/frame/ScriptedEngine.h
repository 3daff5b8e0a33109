// An engine whose jobs do what the test says: succeed or fail, choose PGP/MIME or not, hold
// until released, or throw; it records each job it ran.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include "mail/PgpMail.h"
#include "pgp/Tavik.h"

class ScriptedEngine final : public Tavik {
public:
    struct Ran {
        std::string job;
        HWND window;
        bool withContext;
        PgpMail* mail;
        bool windowEnabled;  // the job's window, when the job began
        std::string text;    // the mail's text as the job found it
        std::string source;  // and the mail itself
    };

    ScriptedEngine() : Tavik(nullptr) {}

    // Set before a job is posted; the post orders them before the job reads them.
    bool m_succeeds = false;
    bool m_pgpMime = true;
    bool m_holds = false;
    bool m_throws = false;
    // What a succeeding job does to the mail.
    std::function<void(PgpMail&)> m_result;

    // Released when a job has begun; a holding job goes on after Release.
    std::counting_semaphore<> m_begun{0};
    void Release() { m_gate.release(); }

    std::vector<Ran> Jobs() {
        std::lock_guard guard(m_mutex);
        return m_jobs;
    }

    bool Encrypt(HWND window, PGPContextRef context) override { return Run("Encrypt", window, context); }
    bool Sign(HWND window, PGPContextRef context) override { return Run("Sign", window, context); }
    bool SignAndEncrypt(HWND window, PGPContextRef context) override { return Run("SignAndEncrypt", window, context); }
    bool DecryptMime(HWND window, PGPContextRef context) override { return Run("DecryptMime", window, context); }
    bool DecryptInline(HWND window, PGPContextRef context) override { return Run("DecryptInline", window, context); }
    bool IsPgpMime() override { return m_pgpMime; }

private:
    bool Run(const char* job, HWND window, PGPContextRef context) {
        const bool holds = m_holds, throws = m_throws, succeeds = m_succeeds;
        const auto result = m_result;
        PgpMail* const mail = GetMail();
        {
            std::lock_guard guard(m_mutex);
            m_jobs.push_back({job, window, context != nullptr, mail, ::IsWindowEnabled(window) != FALSE,
                              mail ? mail->Text() : "", mail ? mail->ToString() : ""});
        }
        m_begun.release();
        if (holds) m_gate.acquire();
        if (throws) throw std::runtime_error("engine failure");
        if (succeeds && result && mail) result(*mail);
        return succeeds;
    }

    std::mutex m_mutex;
    std::vector<Ran> m_jobs;
    std::binary_semaphore m_gate{0};
};

// A mail that tells when it is deleted.
class WatchedMail final : public PgpMail {
public:
    explicit WatchedMail(std::atomic<bool>& deleted) : m_deleted(deleted) {}
    ~WatchedMail() override { m_deleted = true; }

private:
    std::atomic<bool>& m_deleted;
};
