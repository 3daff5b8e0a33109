// Decrypting a received multipart/encrypted part (RFC 1847, with an OpenPGP message as RFC 3156
// describes it): the armoured message of the second part is decrypted, and the part becomes
// multipart/mixed with the decrypted entity and, when the message was signed too, a report of
// the signature.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mail/BkMail.h"
#include "mail/SharedText.h"
#include "pgp/Tavik.h"
#include "reading/AmbiguousStructure.h"
#include "reading/DecryptListener.h"
#include "reading/DefaultKeyRings.h"
#include "reading/ResultParts.h"

namespace {

constexpr char kArmour[] = "-----BEGIN PGP ";

struct SdkDataFree {
    void operator()(void* data) const noexcept { ::PGPFreeData(data); }
};

// The part as written, from its first "-----BEGIN PGP " on; empty when it has none. A body held
// in place as one run of text is read there: only the part's header block is written out. The
// armour cannot begin in the header block and run on into the body, which a line break parts.
std::string_view ArmourOf(const BkMail& part, std::string& written) {
    const std::optional<std::string_view> body = part.BodyRun();
    if (body && part.HeaderText().find(kArmour) == std::string::npos) {
        const std::size_t armour = body->find(kArmour);
        return armour == std::string_view::npos ? std::string_view() : body->substr(armour);
    }
    written = part.ToString();
    const std::size_t armour = written.find(kArmour);
    return armour == std::string::npos ? std::string_view() : std::string_view(written).substr(armour);
}

}  // namespace

bool Tavik::DecryptEncrypted(BkMail* part, HWND window, PGPContextRef context) {
    const BkMail* first = part->FirstPart();
    if (!first || !first->IsContentType("application", "pgp-encrypted")) return false;
    const BkMail* second = first->NextPart();
    if (!second || !second->IsContentType("application", "octet-stream")) return false;
    std::string written;
    const std::string_view encryptedPart = ArmourOf(*second, written);
    if (encryptedPart.empty()) return false;

    SharedText output;
    DecryptListener listener;
    listener.SetParentWindow(window);
    if (!DecodeToText(context, encryptedPart, listener, output)) return false;

    auto entity = std::make_unique<BkMail>();
    if (ImitatesReport(output.View())) m_imitatedReport = true;
    entity->Parse(std::move(output), "");
    // What the decryption brought to light is all the user reads when the encrypted part was.
    const bool wholeMail = CoversWholeMail(*part);
    if (wholeMail) m_wholeMail.push_back(entity.get());
    // An entity that the host may split otherwise than the model gets no good report: what it
    // shows beside the report need not be what the report names.
    const bool good = listener.IsChecked() && listener.IsVerified();
    std::string report;
    const bool reported =
        !(good && HasAmbiguousStructure(*entity)) && ReportOn(*entity, wholeMail, listener, report);
    MakeMixed(*part);
    part->SetFirstPart(entity.release());
    if (reported) part->AppendPart(NewReportPart(report, m_footer.Text()).release());
    return true;
}

bool Tavik::DecodeToText(PGPContextRef context, std::string_view input, EventListener& listener,
                         SharedText& output) {
    const DefaultKeyRings keys(context);
    if (!keys.IsOpen()) return false;
    void* buffer = nullptr;
    PGPSize length = 0;
    const PGPError decoded = ::PGPDecode(
        context, ::PGPOInputBuffer(context, input.data(), input.size()),
        ::PGPOAllocatedOutputBuffer(context, &buffer, 0x7fffffff, &length), ::PGPOKeySetRef(context, keys.Keys()),
        ListenerOption(context, listener), ::PGPOLastOption(context));
    // The SDK's buffer becomes the text as it is, read in place and wiped by the SDK when the
    // last range of it goes. The text ends at its first NUL byte.
    if (buffer) {
        const std::shared_ptr<const void> owner(buffer, SdkDataFree());
        const auto* text = static_cast<const char*>(buffer);
        output = SharedText(owner, std::string_view(text, ::strnlen(text, length)));
    }
    return decoded == kPGPError_NoErr;
}
