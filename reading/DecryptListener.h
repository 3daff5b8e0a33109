// The listener of a decode that decrypts: besides the signature results it answers the SDK's
// passphrase requests with the SDK's own passphrase dialog, owned by the job's host window.
#pragma once

#include <windows.h>

#include "reading/SignatureListener.h"

class DecryptListener : public SignatureListener {
public:
    DecryptListener() = default;

    // Passphrase requests (event 6) go to HandlePassphrase; every other event as for signatures.
    PGPError HandleEvent(PGPContextRef context, PGPEvent* event) override;

    virtual void SetParentWindow(HWND window);
    virtual HWND ParentWindow() const;
    // Asks for the passphrase and adds it to the running job; kPGPError_UserAbort when the dialog
    // was cancelled or failed, or the job did not take the passphrase.
    virtual PGPError HandlePassphrase(PGPContextRef context, PGPEvent* event);

private:
    HWND m_parentWindow = nullptr;
};
