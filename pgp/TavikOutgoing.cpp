// The outgoing jobs of the engine: Encrypt, Sign and SignAndEncrypt of the composed mail. Each
// finds the keys of the mail's addresses, lets the user choose in the SDK's dialogs, encodes the
// data of the mail and, only once every SDK call has succeeded, leaves the result in the mail:
// the PGP/MIME structure, or the armoured text in place of the mail's text.
#include <initializer_list>

#include "mail/PgpMail.h"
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

// The "PGP/MIME_RFC2015" checkbox of a dialog: ticked at first when the last job chose PGP/MIME.
class PgpMimeBox final {
public:
    explicit PgpMimeBox(bool ticked) : m_value(ticked ? 1 : 0) {}

    // The dialog's options holding the box; the dialog stores the user's choice in this object.
    PGPOptionListRef Option(PGPContextRef context, const char* description) {
        return PGPOUIDialogOptions(
            context, PGPOUICheckbox(context, 1, "PGP/MIME_RFC2015", description, m_value, &m_value),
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

// At least one recipient must be chosen: a mail is never labelled encrypted to nobody.
bool ChooseRecipients(PGPContextRef context, HWND window, PGPKeySetRef candidates, PgpMimeBox& box,
                      KeySetHandle& chosen) {
    const PGPError error = PGPRecipientDialog(context, candidates, TRUE, chosen.Out(),
                                              PGPOUIParentWindowHandle(context, window), box.Option(context, ""),
                                              PGPOLastOption(context));
    PGPUInt32 count = 0;
    return error == kPGPError_NoErr && PGPCountKeys(chosen.Get(), &count) == kPGPError_NoErr && count >= 1;
}

// box: the dialog carries the checkbox, with no description; null: it has none.
bool ChooseSigner(PGPContextRef context, HWND window, PGPKeySetRef candidates, PgpMimeBox* box, Signer& signer) {
    OptionListHandle options;
    if (PGPBuildOptionList(context, options.Out(), PGPOUIOutputPassphrase(context, signer.passphrase.Out()),
                           PGPOUIParentWindowHandle(context, window), PGPOUIVerifyPassphrase(context, TRUE),
                           PGPOLastOption(context)) != kPGPError_NoErr) {
        return false;
    }
    if (box != nullptr &&
        PGPAppendOptionList(options.Get(), box->Option(context, nullptr), PGPOLastOption(context)) != kPGPError_NoErr) {
        return false;
    }
    return PGPSigningPassphraseDialog(context, candidates, &signer.key, options.Get(), PGPOLastOption(context)) ==
           kPGPError_NoErr;
}

// What PGPEncode gave back, when it succeeded with some output.
bool Encoded(PGPError error, const SdkOutput& output) {
    return error == kPGPError_NoErr && !output.Empty();
}

void StoreEncrypted(PgpMail& mail, bool pgpMime, const std::string& armoured) {
    if (pgpMime)
        PgpMimeResult::MakeEncrypted(mail, armoured);
    else
        mail.SetText(armoured);
}

}  // namespace

bool Tavik::Encrypt(HWND window, PGPContextRef context) {
    if (m_mail == nullptr) return false;
    KeySetHandle candidates;
    if (!KeysOf(*this, *m_mail, kRecipientFields, context, candidates)) return false;
    PgpMimeBox box(m_pgpMimeChoice);
    KeySetHandle recipients;
    if (!ChooseRecipients(context, window, candidates.Get(), box, recipients)) return false;
    m_pgpMimeChoice = box.Ticked();

    const std::string data = m_mail->Payload(window, m_pgpMimeChoice);
    if (data.empty()) return false;
    SdkOutput output;
    const PGPError error =
        PGPEncode(context, PGPOEncryptToKeySet(context, recipients.Get()),
                  PGPOInputBuffer(context, data.data(), data.size()),
                  PGPOAllocatedOutputBuffer(context, output.Buffer(), kOutputLimit, output.Size()),
                  PGPOVersionString(context, m_footer.Text().c_str()), PGPOArmorOutput(context, TRUE),
                  PGPOLastOption(context));
    if (!Encoded(error, output)) return false;
    StoreEncrypted(*m_mail, m_pgpMimeChoice, output.Text());
    return true;
}

bool Tavik::Sign(HWND window, PGPContextRef context) {
    if (m_mail == nullptr) return false;
    KeySetHandle candidates;
    if (!KeysOf(*this, *m_mail, kSignerFields, context, candidates)) return false;
    PgpMimeBox box(m_pgpMimeChoice);
    Signer signer;
    if (!ChooseSigner(context, window, candidates.Get(), &box, signer)) return false;
    m_pgpMimeChoice = box.Ticked();

    const std::string data = m_mail->Payload(window, m_pgpMimeChoice);
    if (data.empty()) return false;
    SdkOutput output;
    OptionListHandle options;
    if (PGPBuildOptionList(
            context, options.Out(), PGPOInputBuffer(context, data.data(), data.size()),
            PGPOAllocatedOutputBuffer(context, output.Buffer(), kOutputLimit, output.Size()),
            PGPOVersionString(context, m_footer.Text().c_str()),
            PGPOSignWithKey(context, signer.key, PGPOPassphrase(context, signer.passphrase.Get()), PGPOLastOption(context)),
            PGPOLastOption(context)) != kPGPError_NoErr) {
        return false;
    }
    // PGP/MIME signs detached, beside the entity; the inline form signs the text in the clear.
    const PGPError form =
        m_pgpMimeChoice ? PGPAppendOptionList(options.Get(), PGPOArmorOutput(context, TRUE),
                                              PGPODetachedSig(context, PGPOLastOption(context)), PGPOLastOption(context))
                        : PGPAppendOptionList(options.Get(), PGPOClearSign(context, TRUE), PGPOLastOption(context));
    if (form != kPGPError_NoErr) return false;
    if (!Encoded(PGPEncode(context, options.Get(), PGPOLastOption(context)), output)) return false;

    if (!m_pgpMimeChoice) {
        m_mail->SetText(output.Text());
        return true;
    }
    char micalg[MicAlg::kNameSize];
    if (!MicAlgName(signer.key, micalg)) return false;
    PgpMimeResult::MakeSigned(*m_mail, data, output.Text(), micalg);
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

    const std::string data = m_mail->Payload(window, m_pgpMimeChoice);
    if (data.empty()) return false;
    SdkOutput output;
    const PGPError error = PGPEncode(
        context, PGPOInputBuffer(context, data.data(), data.size()),
        PGPOAllocatedOutputBuffer(context, output.Buffer(), kOutputLimit, output.Size()),
        PGPOVersionString(context, m_footer.Text().c_str()), PGPOEncryptToKeySet(context, recipients.Get()),
        PGPOSignWithKey(context, signer.key, PGPOPassphrase(context, signer.passphrase.Get()), PGPOLastOption(context)),
        PGPOArmorOutput(context, TRUE), PGPOLastOption(context));
    if (!Encoded(error, output)) return false;
    StoreEncrypted(*m_mail, m_pgpMimeChoice, output.Text());
    return true;
}
