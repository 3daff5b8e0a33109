// Verifying a received multipart/signed part (RFC 1847, with an OpenPGP signature as RFC 3156
// describes it): the signed first part is checked against the armoured signature of the second,
// and a part whose signature was reported becomes multipart/mixed with the signed content,
// unchanged, and a report of the signature in place of the signature part.
#include <string>

#include "mail/BkMail.h"
#include "pgp/Tavik.h"
#include "reading/DefaultKeyRings.h"
#include "reading/ResultParts.h"
#include "reading/SignatureListener.h"

namespace {

constexpr char kSignatureArmour[] = "-----BEGIN PGP SIGNATURE-----";

bool IsSignaturePart(const BkMail& part) {
    return part.IsContentType("application", "pgp-signature");
}

}  // namespace

bool Tavik::VerifySigned(BkMail* part, HWND, PGPContextRef context) {
    BkMail* first = part->FirstPart();
    if (!first || IsSignaturePart(*first)) return false;
    const BkMail* second = first->NextPart();
    if (!second || !IsSignaturePart(*second)) return false;
    const std::string signaturePart = second->ToString();
    const std::size_t armour = signaturePart.find(kSignatureArmour);
    if (armour == std::string::npos) return false;
    // The signed entity as it arrived, every line break CR LF and none after its last line: the
    // one before the next boundary line belongs to that line (RFC 3156, section 5).
    const std::string signedData = first->ToString();
    if (signedData.empty()) return false;

    SignatureListener listener;
    if (!VerifyDetached(context, signedData, signaturePart.substr(armour), listener)) return false;
    if (!listener.HasSignature()) return true;
    std::string report;
    if (!ReportOn(*first, CoversWholeMail(*part), listener, report)) return true;

    MakeMixed(*part);
    first->SetNextPart(NewReportPart(report, m_footer.Text()).release());
    return true;
}

bool Tavik::VerifyDetached(PGPContextRef context, const std::string& signedData, const std::string& signature,
                           EventListener& listener) {
    const DefaultKeyRings keys(context);
    if (!keys.IsOpen()) return false;
    const PGPError decoded = ::PGPDecode(
        context, ::PGPOKeySetRef(context, keys.Keys()), ListenerOption(context, listener),
        ::PGPOInputBuffer(context, signature.data(), signature.size()),
        ::PGPODetachedSig(context, ::PGPOInputBuffer(context, signedData.data(), signedData.size()),
                          ::PGPOLastOption(context)),
        ::PGPOLastOption(context));
    return decoded == kPGPError_NoErr;
}
