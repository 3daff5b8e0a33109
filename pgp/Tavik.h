// The PGP engine: the one object that carries out every PGP job on the mail it is given, on the
// worker thread, with the host window of the job and the worker's SDK context.
#pragma once

#include <windows.h>

#include "frame/BkApi.h"
#include "frame/ResText.h"
#include "pgpsdk/PGPsdk.h"

class PgpMail;

class Tavik {
public:
    explicit Tavik(HINSTANCE instance);
    virtual ~Tavik() = default;
    Tavik(const Tavik&) = delete;
    Tavik& operator=(const Tavik&) = delete;

    // No current mail, PGP/MIME chosen.
    virtual void Reset();

    // The jobs; each works on the current mail in place and reports success.
    virtual bool Encrypt(HWND window, PGPContextRef context);
    virtual bool Sign(HWND window, PGPContextRef context);
    virtual bool SignAndEncrypt(HWND window, PGPContextRef context);
    virtual bool DecryptMime(HWND window, PGPContextRef context);
    virtual bool DecryptInline(HWND window, PGPContextRef context);

    // Whether the last outgoing job that got past its dialogs chose PGP/MIME.
    virtual bool IsPgpMime();
    // The mail of the job; the engine never owns or deletes it.
    virtual void SetMail(PgpMail* mail);
    virtual PgpMail* GetMail();

private:
    HINSTANCE m_instance;
    BkApi* m_api;
    PgpMail* m_mail = nullptr;
    bool m_pgpMimeChoice = true;
    // The version text of every armoured output.
    ResText m_footer;
};
