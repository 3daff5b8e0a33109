// Answering the passphrase requests of a decode.
#include "reading/DecryptListener.h"

#include <cstring>
#include <memory>

#include "pgpsdk/PGPsdkUI.h"

namespace {

// Answers passphrase events in the middle of a decode and leaves the other events to
// SignatureListener. HandleEvent is the entry; HandlePassphrase shows the dialog and adds the
// result to the job that raised the event. The owner window is read when the dialog opens, so
// SetParentWindow has to be called before the decode starts.
struct SdkDataFree {
    void operator()(char* data) const noexcept { ::PGPFreeData(data); }
};
// A passphrase the dialog allocated; the SDK wipes it when it is freed.
using DialogPassphrase = std::unique_ptr<char, SdkDataFree>;

}  // namespace

PGPError DecryptListener::HandleEvent(PGPContextRef context, PGPEvent* event) {
    if (event->type == kPGPEvent_PassphraseEvent) return HandlePassphrase(context, event);
    return SignatureListener::HandleEvent(context, event);
}

void DecryptListener::SetParentWindow(HWND window) {
    m_parentWindow = window;
}

HWND DecryptListener::ParentWindow() const {
    return m_parentWindow;
}

PGPError DecryptListener::HandlePassphrase(PGPContextRef context, PGPEvent* event) {
    const PGPEventPassphraseData& request = event->data.passphraseData;
    char* given = nullptr;
    PGPError asked = kPGPError_NoErr;
    // A conventionally encrypted message needs a passphrase but no key, so only the other dialog
    // gets the request's key set.
    if (request.fConventional) {
        asked = ::PGPConventionalDecryptionPassphraseDialog(
            context, ::PGPOUIOutputPassphrase(context, &given), ::PGPOUIParentWindowHandle(context, ParentWindow()),
            ::PGPOUIVerifyPassphrase(context, 1), ::PGPOLastOption(context));
    } else {
        PGPKeyRef unused = nullptr;
        asked = ::PGPDecryptionPassphraseDialog(
            context, request.keyset, 0, nullptr, &unused, ::PGPOUIOutputPassphrase(context, &given),
            ::PGPOUIParentWindowHandle(context, ParentWindow()), ::PGPOUIVerifyPassphrase(context, 1),
            ::PGPOLastOption(context));
    }
    // Taken over before the error check, so that a buffer is freed on every return path; a null
    // pointer never reaches PGPFreeData.
    const DialogPassphrase passphrase(given);
    if (asked != kPGPError_NoErr || !passphrase) return kPGPError_UserAbort;
    // The length leaves out the terminating NUL: abc is passed as 3 bytes.
    const PGPError added = ::PGPAddJobOptions(
        event->job, ::PGPOPassphraseBuffer(context, passphrase.get(), std::strlen(passphrase.get())),
        ::PGPOLastOption(context));
    return added == kPGPError_NoErr ? kPGPError_NoErr : kPGPError_UserAbort;
}
