// The outgoing jobs of the engine: Encrypt, Sign and SignAndEncrypt of the composed mail. Each
// finds the keys of the mail's addresses, lets the user choose in the SDK's dialogs, encodes the
// data of the mail and, only once every SDK call has succeeded, leaves the result in the mail:
// the PGP/MIME structure, or the armoured text in place of the mail's text.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "mail/PgpMail.h"
#include "mail/PgpPayload.h"
#include "pgp/AddressList.h"
#include "pgp/MicAlg.h"
#include "pgp/PgpMimeResult.h"
#include "pgp/SdkHandle.h"
#include "pgp/SdkOutput.h"
#include "pgp/Tavik.h"
#include "pgpsdk/PGPsdkUI.h"

namespace {

constexpr PGPSize kOutputLimit = 0x7fffffff;
const std::initializer_list<const char*> kRecipientFields = {"To", "Cc", "Bcc"};
const std::initializer_list<const char*> kSignerFields = {"From"};

bool Ok(PGPError error) {
    return error == kPGPError_NoErr;
}

// The "PGP/MIME_RFC2015" checkbox of a dialog: ticked at first when the last job chose PGP/MIME.
class PgpMimeBox final {
public:
    explicit PgpMimeBox(bool ticked) : m_value(ticked ? 1 : 0) {}

    // The dialog's options holding the box; the dialog stores the user's choice in this object.
    PGPOptionListRef Option(PGPContextRef context, const char* description) {
        return PGPOUIDialogOptions(context,
                                   PGPOUICheckbox(context, 1, "PGP/MIME_RFC2015", description, m_value, &m_value),
                                   PGPOLastOption(context));
    }
    bool Ticked() const { return m_value == 1; }

private:
    PGPUInt32 m_value;
};

// The signing key the user chose and the passphrase that unlocks it.
struct Signer {
    PGPKeyRef key = nullptr;  // lives as long as the candidates' key set
    PassphraseHandle passphrase;
};

// The keys that carry an address of the mail's fields. False when the fields hold no address or
// the search fails.
bool KeysOf(Tavik& engine, const PgpMail& mail, std::initializer_list<const char*> fields, PGPContextRef context,
            KeySetHandle& keys) {
    AddressList addresses;
    for (const char* field : fields) engine.CollectAddresses(addresses, mail.GetHeader(field));
    return !addresses.Empty() && engine.FindKeys(addresses, context, keys.Out());
}

bool ChooseRecipients(PGPContextRef context, HWND window, PGPKeySetRef candidates, PgpMimeBox& box,
                      KeySetHandle& chosen) {
    return Ok(PGPRecipientDialog(context, candidates, TRUE, chosen.Out(), PGPOUIParentWindowHandle(context, window),
                                 box.Option(context, ""), PGPOLastOption(context)));
}

bool HoldsAKey(const KeySetHandle& keys) {
    PGPUInt32 count = 0;
    return Ok(PGPCountKeys(keys.Get(), &count)) && count >= 1;
}

// box: the dialog carries the checkbox, with no description; null: it has none.
bool ChooseSigner(PGPContextRef context, HWND window, PGPKeySetRef candidates, PgpMimeBox* box, Signer& signer) {
    OptionListHandle options;
    return Ok(PGPBuildOptionList(context, options.Out(), PGPOUIOutputPassphrase(context, signer.passphrase.Out()),
                                 PGPOUIParentWindowHandle(context, window), PGPOUIVerifyPassphrase(context, TRUE),
                                 PGPOLastOption(context))) &&
           (box == nullptr ||
            Ok(PGPAppendOptionList(options.Get(), box->Option(context, nullptr), PGPOLastOption(context)))) &&
           Ok(PGPSigningPassphraseDialog(context, candidates, &signer.key, options.Get(), PGPOLastOption(context)));
}

// The options every encode starts with: the data as input, the output buffer, and the footer as
// the armour's version.
bool StartEncode(PGPContextRef context, std::string_view data, SdkOutput& output, const std::string& version,
                 OptionListHandle& options) {
    return Ok(PGPBuildOptionList(context, options.Out(), PGPOInputBuffer(context, data.data(), data.size()),
                                 PGPOAllocatedOutputBuffer(context, output.Buffer(), kOutputLimit, output.Size()),
                                 PGPOVersionString(context, version.c_str()), PGPOLastOption(context)));
}

PGPOptionListRef SignWith(PGPContextRef context, const Signer& signer) {
    return PGPOSignWithKey(context, signer.key, PGPOPassphrase(context, signer.passphrase.Get()),
                           PGPOLastOption(context));
}

// Whether the encode succeeded with some output.
bool Encode(PGPContextRef context, const OptionListHandle& options, const SdkOutput& output) {
    return Ok(PGPEncode(context, options.Get(), PGPOLastOption(context))) && !output.Empty();
}

// Room for the armoured message of size bytes of data: the packets add little to the data
// (and compression takes away), armour four characters for three bytes and a line break for every
// 76, and its header and footer a few lines. Room never written takes no memory.
std::size_t ArmouredRoom(std::size_t size) {
    const std::size_t packets = size + size / 64 + 4096;
    return packets / 3 * 4 + packets / 32 + 4096;
}

// Encrypts the data to the recipients, signed when a signer is given.
bool EncryptData(std::string_view data, PGPContextRef context, const std::string& version, PGPKeySetRef recipients,
                 const Signer* signer, SdkOutput& output) {
    OptionListHandle options;
    return StartEncode(context, data, output, version, options) &&
           Ok(PGPAppendOptionList(options.Get(), PGPOEncryptToKeySet(context, recipients), PGPOLastOption(context))) &&
           (signer == nullptr ||
            Ok(PGPAppendOptionList(options.Get(), SignWith(context, *signer), PGPOLastOption(context)))) &&
           Ok(PGPAppendOptionList(options.Get(), PGPOArmorOutput(context, TRUE), PGPOLastOption(context))) &&
           Encode(context, options, output);
}

// Encrypts the mail's data and leaves the result in the mail: multipart/encrypted, or the
// armoured text in place of the mail's text. The entity is read where the mail's source holds it
// wherever it can be. Changing the source's bytes for the encode's time is safe: the mail reads
// its fields from a copy of them then, the job's thread alone holds the mail while the encode
// runs (the host's windows see it only in the hand-back, and every dialog is done by then), and
// the source is as it was again before the mail is changed or the job ends. The armoured message
// then becomes the encrypted part where the SDK left it. In the inline form the text keeps room
// for the armoured text, which takes its place in memory already faulted in.
bool EncryptInto(PgpMail& mail, bool pgpMime, HWND window, PGPContextRef context, const std::string& version,
                 PGPKeySetRef recipients, const Signer* signer) {
    SdkOutput output;
    std::string room;
    {
        PgpPayload payload = mail.LendPayload(window, pgpMime, pgpMime ? nullptr : ArmouredRoom);
        if (payload.Empty() || !EncryptData(payload.View(), context, version, recipients, signer, output))
            return false;
        if (!pgpMime) room = payload.TakeText();
    }
    if (pgpMime) {
        PgpMimeResult::MakeEncrypted(mail, output.TakeShared());
        return true;
    }
    output.MakeRoom(room);
    mail.SetText(output.TakeText(std::move(room)));
    return true;
}

}  // namespace

bool Tavik::Encrypt(HWND window, PGPContextRef context) {
    if (m_mail == nullptr) return false;
    KeySetHandle candidates;
    if (!KeysOf(*this, *m_mail, kRecipientFields, context, candidates)) return false;
    PgpMimeBox box(m_pgpMimeChoice);
    KeySetHandle recipients;
    if (!ChooseRecipients(context, window, candidates.Get(), box, recipients) || !HoldsAKey(recipients)) return false;
    m_pgpMimeChoice = box.Ticked();
    return EncryptInto(*m_mail, m_pgpMimeChoice, window, context, m_footer.Text(), recipients.Get(), nullptr);
}

bool Tavik::Sign(HWND window, PGPContextRef context) {
    if (m_mail == nullptr) return false;
    KeySetHandle candidates;
    if (!KeysOf(*this, *m_mail, kSignerFields, context, candidates)) return false;
    PgpMimeBox box(m_pgpMimeChoice);
    Signer signer;
    if (!ChooseSigner(context, window, candidates.Get(), &box, signer)) return false;
    m_pgpMimeChoice = box.Ticked();

    // Read in place where it can be, as EncryptInto reads it; the PGP/MIME result keeps it as the
    // signed entity.
    PgpPayload data = m_mail->LendPayload(window, m_pgpMimeChoice);
    if (data.Empty()) return false;
    SdkOutput output;
    OptionListHandle options;
    if (!StartEncode(context, data.View(), output, m_footer.Text(), options) ||
        !Ok(PGPAppendOptionList(options.Get(), SignWith(context, signer), PGPOLastOption(context)))) {
        return false;
    }
    // PGP/MIME signs detached, beside the entity; the inline form signs the text in the clear.
    const PGPError form =
        m_pgpMimeChoice
            ? PGPAppendOptionList(options.Get(), PGPOArmorOutput(context, TRUE),
                                  PGPODetachedSig(context, PGPOLastOption(context)), PGPOLastOption(context))
            : PGPAppendOptionList(options.Get(), PGPOClearSign(context, TRUE), PGPOLastOption(context));
    if (!Ok(form) || !Encode(context, options, output)) return false;

    if (!m_pgpMimeChoice) {
        m_mail->SetText(output.TakeText());
        return true;
    }
    char micalg[MicAlg::kNameSize];
    if (!MicAlgName(signer.key, micalg)) return false;
    PgpMimeResult::MakeSigned(*m_mail, data.Keep(), output.TakeText(), micalg);
    return true;
}

bool Tavik::SignAndEncrypt(HWND window, PGPContextRef context) {
    if (m_mail == nullptr) return false;
    KeySetHandle recipientCandidates, signerCandidates;
    if (!KeysOf(*this, *m_mail, kRecipientFields, context, recipientCandidates) ||
        !KeysOf(*this, *m_mail, kSignerFields, context, signerCandidates)) {
        return false;
    }
    PgpMimeBox box(m_pgpMimeChoice);
    KeySetHandle recipients;
    if (!ChooseRecipients(context, window, recipientCandidates.Get(), box, recipients)) return false;
    Signer signer;
    if (!ChooseSigner(context, window, signerCandidates.Get(), nullptr, signer)) return false;
    m_pgpMimeChoice = box.Ticked();
    // The recipients chosen are not counted here: an empty choice goes on to the encode, which
    // refuses to encrypt to nobody, so no mail is ever labelled encrypted while it is only signed.
    return EncryptInto(*m_mail, m_pgpMimeChoice, window, context, m_footer.Text(), recipients.Get(), &signer);
}
