// Menus and the user's commands.
#include "frame/MenuCommands.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "frame/Guarded.h"
#include "frame/HostBuffer.h"
#include "frame/MailCharset.h"
#include "frame/SharedState.h"
#include "frame/WriteBackCommands.h"
#include "mail/PgpMail.h"
#include "mail/TextRoom.h"
#include "mail/b2mailstream.h"

namespace {

constexpr UINT kAnotherProcedureRuns = 48;

using Posting = bool (TavikThread::*)(HWND window, std::unique_ptr<PgpMail>& mail);

// Beyond twice the mail's header block (the mail's fields and the entity's), what a signed
// mail adds to the text: its structure's fields and delimiters and an armoured signature, of
// the largest keys too.
constexpr std::size_t kRoomForSignedParts = 8 * 1024;

// A copy of the composer's text with room after it for the whole mail a job writes back: for a
// mail of one text part a PGP/MIME result is written into the text's memory, already faulted in
// and of no more use then, instead of into fresh memory.
std::string ShownText(LPCSTR text, const PgpMail& mail) {
    std::string copy;
    if (text == nullptr) return copy;
    const std::size_t size = std::strlen(text);
    ReserveText(copy, size + 2 * mail.HeaderText().size() + kRoomForSignedParts);
    copy.assign(text, size);
    return copy;
}

// Whether the composer shows the mail's body just as it is written, so that the mail need not
// hold it twice.
bool IsTheBody(LPCSTR text, const PgpMail& mail) {
    const auto body = mail.BodyRun();
    return text != nullptr && body && std::string_view(text) == *body;
}

// The worker refuses while another job is in flight: the user is told, and the mail is dropped.
void HandOver(SharedState& state, HWND window, Posting post, std::unique_ptr<PgpMail>& mail) {
    if ((state.worker.get()->*post)(window, mail)) return;
    state.hostTable->BKA_SetMessageText(window, state.strings->Load(kAnotherProcedureRuns).Text().c_str());
}

void ComposerCommand(HWND composer, Posting post) {
    SharedState& state = Shared();
    if (!state.hostTable || !state.worker) return;
    const BkApi& api = *state.hostTable;
    b2mailstream stream(composer, std::ios::in);
    auto mail = std::make_unique<PgpMail>();
    stream >> *mail;
    const std::string charset =
        FromHostBuffer([&](LPSTR buffer, int size) { api.BKA_CompGetCharSet(composer, buffer, size); });
    char mimeType[kHostBufferSize] = {};
    const LPCSTR shown = api.BKA_CompGetText(composer, mimeType, kHostBufferSize);
    if (!ConvertsToMailCharset(charset) && IsTheBody(shown, *mail))
        mail->SetTextToBody();
    else
        mail->SetText(ToMailCharset(ShownText(shown, *mail), charset));
    HandOver(state, composer, post, mail);
}

// Without a current mail there is nothing to decrypt or verify, and nothing happens.
void CurrentMailCommand(HWND window, Posting post, bool withShownText) {
    SharedState& state = Shared();
    if (!state.hostTable || !state.worker) return;
    const BkApi& api = *state.hostTable;
    const std::string mailId = CopyHostText(api.BKA_GetCurrentMail());
    if (mailId.empty()) return;
    b2mailstream stream(mailId, std::ios::in);
    auto mail = std::make_unique<PgpMail>();
    stream >> *mail;
    if (withShownText) {
        const std::string charset =
            FromHostBuffer([&](LPSTR buffer, int size) { api.BKA_GetCharSet(mailId.c_str(), buffer, size); });
        char mimeType[kHostBufferSize] = {};
        mail->SetText(ToMailCharset(CopyHostText(api.BKA_GetText(mimeType, kHostBufferSize)), charset));
    }
    HandOver(state, window, post, mail);
}

// Encryption leaves the composer usable while it runs; signing keeps it disabled until the job
// ends, since the signature covers the composer's text as it was read.
void WINAPI OnEncrypt(HWND composer, LPARAM) {
    Guarded([&] { ComposerCommand(composer, &TavikThread::PostEncrypt); });
    ::EnableWindow(composer, TRUE);
}

void WINAPI OnSign(HWND composer, LPARAM) {
    Guarded([&] { ComposerCommand(composer, &TavikThread::PostSign); });
}

void WINAPI OnSignAndEncrypt(HWND composer, LPARAM) {
    Guarded([&] { ComposerCommand(composer, &TavikThread::PostSignAndEncrypt); });
}

void WINAPI OnDecryptMime(HWND window, LPARAM) {
    Guarded([&] { CurrentMailCommand(window, &TavikThread::PostDecryptMime, false); });
}

void WINAPI OnDecryptInline(HWND window, LPARAM) {
    Guarded([&] { CurrentMailCommand(window, &TavikThread::PostDecryptInline, true); });
}

struct UserCommand {
    UINT description;  // string ids
    UINT caption;
    BKC_COMMAND_CALLBACK handler;
};

struct WriteBackCommand {
    int key;
    BKC_COMMAND_CALLBACK command;
};

struct Menu {
    int type;
    int submenu;  // position of the submenu that gets the entries
    int target;
    std::span<const UserCommand> commands;
    std::span<const WriteBackCommand> writeBacks;
};

constexpr UserCommand kComposerCommands[] = {
    {36, 40, &OnEncrypt},
    {37, 41, &OnSign},
    {38, 42, &OnSignAndEncrypt},
};
constexpr WriteBackCommand kComposerWriteBacks[] = {
    {kWriteComposerSource, &WriteComposerSource},
    {kWriteComposerText, &WriteComposerText},
};
constexpr UserCommand kMainCommands[] = {
    {44, 46, &OnDecryptMime},
    {45, 47, &OnDecryptInline},
};
constexpr WriteBackCommand kMainWriteBacks[] = {
    {kWriteCurrentMail, &WriteCurrentMail},
    {kWriteTempMail, &WriteTempMail},
    {kWriteViewText, &WriteViewText},
};

constexpr Menu kMenus[] = {
    {BKC_MENU_COMPOSER, 3, BKC_TARGET_COMPOSER, kComposerCommands, kComposerWriteBacks},
    {BKC_MENU_MAIN, 4, BKC_TARGET_MAIN, kMainCommands, kMainWriteBacks},
};

// Each description lives in the shared string loader only until the next load: the host is
// given it for the duration of the registration.
void AddEntries(SharedState& state, HMENU menu, const Menu& kind) {
    const BkApi& api = *state.hostTable;
    ResText& strings = *state.strings;
    const HMENU submenu = ::GetSubMenu(menu, kind.submenu);
    ::AppendMenuA(submenu, MF_SEPARATOR, 0, nullptr);
    for (const UserCommand& command : kind.commands) {
        const int id = api.BKA_RegisterCommand(strings.Load(command.description).Text().c_str(), kind.target,
                                               command.handler);
        ::AppendMenuA(submenu, MF_STRING, static_cast<UINT_PTR>(id), strings.Load(command.caption).Text().c_str());
    }
    for (const WriteBackCommand& writeBack : kind.writeBacks)
        state.worker->CommandIds()[writeBack.key] = api.BKA_RegisterCommand("", kind.target, writeBack.command);
}

}  // namespace

void InitMenus(HWND, HMENU menu, int type) {
    SharedState& state = Shared();
    if (!state.hostTable || !state.worker || !state.strings) return;
    for (const Menu& kind : kMenus)
        if (kind.type == type) AddEntries(state, menu, kind);
}
