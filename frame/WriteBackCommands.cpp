// The write-back commands.
#include "frame/WriteBackCommands.h"

#include <string>

#include "frame/Guarded.h"
#include "frame/HostBuffer.h"
#include "frame/MailCharset.h"
#include "frame/SharedState.h"
#include "mail/PgpMail.h"
#include "mail/b2mailstream.h"

namespace {

constexpr char kTempMail[] = "TEMP";

// The result of the job whose hand-back is in flight, with the host table; none at any other
// time, when the last job's mail may be gone.
struct HandBack {
    const BkApi* api = nullptr;
    PgpMail* mail = nullptr;
};

HandBack CurrentHandBack() {
    const SharedState& state = Shared();
    if (!state.hostTable || !state.worker) return {};
    return {state.hostTable, state.worker->HandBackMail()};
}

// A flush hands the stream's whole text to the host as the new source. The text becomes the
// stream's buffer as it is, instead of being copied into it piece by piece as the buffer grows,
// and the mail is emptied as it is written, so that the host's copy is made beside the text
// alone.
void WriteWholeMail(b2mailstream& stream, PgpMail& mail) {
    stream.rdbuf()->str(mail.TakeWholeMail());
    stream.flush();
}

// The text as the message view shows it, in the character set of the mail the host shows.
std::string ViewText(const BkApi& api, PgpMail& mail) {
    const std::string charset = FromHostBuffer([&](LPSTR buffer, int size) { api.BKA_GetCharSet(nullptr, buffer, size); });
    return FromMailCharset(mail.TakeText(), charset);
}

// The text as the composer shows it: converted back with the composer's own character set, as
// its text was converted before the job.
std::string ComposerText(const BkApi& api, HWND composer, PgpMail& mail) {
    const std::string charset =
        FromHostBuffer([&](LPSTR buffer, int size) { api.BKA_CompGetCharSet(composer, buffer, size); });
    return FromComposerCharset(mail.TakeText(), charset);
}

}  // namespace

void WINAPI WriteComposerSource(HWND composer, LPARAM) {
    Guarded([&] {
        const HandBack result = CurrentHandBack();
        if (!result.mail) return;
        b2mailstream stream(composer, std::ios::out);
        ::EnableWindow(composer, TRUE);
        WriteWholeMail(stream, *result.mail);
        result.api->BKA_Command(composer, "TextTop");
    });
}

void WINAPI WriteComposerText(HWND composer, LPARAM) {
    Guarded([&] {
        const HandBack result = CurrentHandBack();
        if (!result.mail) return;
        result.api->BKA_CompSetText(composer, 0, ComposerText(*result.api, composer, *result.mail).c_str());
    });
}

void WINAPI WriteTempMail(HWND, LPARAM) {
    Guarded([&] {
        const HandBack result = CurrentHandBack();
        if (!result.mail) return;
        b2mailstream stream(std::string(kTempMail), std::ios::out);
        WriteWholeMail(stream, *result.mail);
    });
}

void WINAPI WriteViewText(HWND, LPARAM) {
    Guarded([&] {
        const HandBack result = CurrentHandBack();
        if (!result.mail) return;
        result.api->BKA_SetText(BKC_SETTEXT_VIEW, ViewText(*result.api, *result.mail).c_str());
    });
}

void WINAPI WriteCurrentMail(HWND, LPARAM) {
    Guarded([&] {
        const HandBack result = CurrentHandBack();
        if (!result.mail) return;
        const std::string mailId = CopyHostText(result.api->BKA_GetCurrentMail());
        if (mailId.empty()) return;
        b2mailstream stream(mailId, std::ios::out);
        WriteWholeMail(stream, *result.mail);
    });
}
