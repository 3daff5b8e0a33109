// The armoured PGP blocks of a displayed text: encrypted blocks are decrypted, clear-signed
// messages verified, public key blocks left alone. Signature results go to PGP's log; the text
// is replaced only when a block was decrypted.
#include <string>
#include <string_view>

#include "frame/HostBuffer.h"
#include "frame/HostText.h"
#include "mail/PgpMail.h"
#include "mail/SharedText.h"
#include "pgp/Tavik.h"
#include "reading/DecryptListener.h"
#include "reading/DefaultKeyRings.h"

namespace {

constexpr std::string_view kBlockStart = "-----BEGIN PGP ";
constexpr std::string_view kPublicKeyBlock = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
constexpr std::string_view kSignedMessage = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kBlockEnd = "\n-----END PGP ";
constexpr std::string_view kSeparator =
    "***************** Original PGP message follows *****************\r\n\r\n";

enum class BlockKind { Encrypted, Signed, PublicKey };

BlockKind KindOf(std::string_view block) {
    if (block.starts_with(kPublicKeyBlock)) return BlockKind::PublicKey;
    if (block.starts_with(kSignedMessage)) return BlockKind::Signed;
    return BlockKind::Encrypted;
}

// A field value on one line: a line break followed by a blank only folds the value (RFC 5322,
// section 2.2.3).
std::string Unfolded(const std::string& value) {
    std::string line;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const bool fold = value.compare(at, 2, "\r\n") == 0 && at + 2 < value.size() &&
                          (value[at + 2] == ' ' || value[at + 2] == '\t');
        if (fold) {
            ++at;
        } else {
            line += value[at];
        }
    }
    return line;
}

// The mail's subject with its encoded words decoded by the host, as the log names the mail.
std::string DecodedSubject(const BkApi* api, const BkMail& mail) {
    if (!api) return "";
    char charset[kHostBufferSize] = {};
    const HostText decoded(
        *api, api->BKA_MIMEHeader(Unfolded(mail.GetHeader("Subject")).c_str(), charset, kHostBufferSize, FALSE));
    return decoded.Copy();
}

}  // namespace

bool Tavik::DecryptInline(HWND window, PGPContextRef context) {
    if (!m_mail) return false;
    const std::string source = m_mail->Text();
    std::string result;
    bool decrypted = false;
    for (std::size_t start = source.find(kBlockStart); start != std::string::npos;
         start = source.find(kBlockStart, start)) {
        const std::size_t end = source.find(kBlockEnd, start);
        if (end == std::string::npos) break;
        // The block runs through the line feed before its end line.
        const std::string block = source.substr(start, end + 1 - start);
        DecryptListener listener;
        listener.SetParentWindow(window);
        switch (KindOf(block)) {
        case BlockKind::Encrypted: {
            SharedText output;
            if (DecodeToText(context, block, listener, output)) {
                result.append(output.View()).append("\r\n");
                decrypted = true;
            }
            break;
        }
        case BlockKind::Signed:
            DecodeDiscard(context, block, listener);
            break;
        case BlockKind::PublicKey:
            break;
        }
        if (listener.HasSignature()) LogSignature(window, context, listener, DecodedSubject(m_api, *m_mail));
        start = end + 1;
    }
    if (decrypted) m_mail->SetText(result + std::string(kSeparator));
    return decrypted;
}

bool Tavik::DecodeDiscard(PGPContextRef context, const std::string& text, EventListener& listener) {
    const DefaultKeyRings keys(context);
    if (!keys.IsOpen()) return false;
    const PGPError decoded =
        ::PGPDecode(context, ::PGPOKeySetRef(context, keys.Keys()), ListenerOption(context, listener),
                    ::PGPOInputBuffer(context, text.data(), text.size()), ::PGPODiscardOutput(context, 1),
                    ::PGPOLastOption(context));
    return decoded == kPGPError_NoErr;
}
