// Decrypting a received multipart/encrypted part (RFC 1847, with an OpenPGP message as RFC 3156
// describes it): the armoured message of the second part is decrypted, and the part becomes
// multipart/mixed with the decrypted entity and, when the message was signed too, a report of
// the signature.
#include <cstring>
#include <memory>
#include <string>

#include "mail/BkMail.h"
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
using OutputBuffer = std::unique_ptr<void, SdkDataFree>;

}  // namespace

bool Tavik::DecryptEncrypted(BkMail* part, HWND window, PGPContextRef context) {
    const BkMail* first = part->FirstPart();
    if (!first || !first->IsContentType("application", "pgp-encrypted")) return false;
    const BkMail* second = first->NextPart();
    if (!second || !second->IsContentType("application", "octet-stream")) return false;
    const std::string encryptedPart = second->ToString();
    const std::size_t armour = encryptedPart.find(kArmour);
    if (armour == std::string::npos) return false;

    std::string output;
    DecryptListener listener;
    listener.SetParentWindow(window);
    if (!DecodeToText(context, encryptedPart.substr(armour), listener, output)) return false;

    auto entity = std::make_unique<BkMail>();
    entity->Parse(output, "");
    if (ImitatesReport(output)) m_imitatedReport = true;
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

bool Tavik::DecodeToText(PGPContextRef context, const std::string& input, EventListener& listener,
                         std::string& output) {
    const DefaultKeyRings keys(context);
    if (!keys.IsOpen()) return false;
    void* buffer = nullptr;
    PGPSize length = 0;
    const PGPError decoded = ::PGPDecode(
        context, ::PGPOInputBuffer(context, input.data(), input.size()),
        ::PGPOAllocatedOutputBuffer(context, &buffer, 0x7fffffff, &length), ::PGPOKeySetRef(context, keys.Keys()),
        ListenerOption(context, listener), ::PGPOLastOption(context));
    const OutputBuffer decodedText(buffer);
    // The text ends at its first NUL byte.
    if (decodedText) output.assign(static_cast<const char*>(buffer), ::strnlen(static_cast<const char*>(buffer), length));
    return decoded == kPGPError_NoErr;
}
