// Collecting the signature results of a decode.
#include "reading/SignatureListener.h"

#include <cstring>
#include <vector>

namespace {

// Takes the signature data out of a decode while it runs: HandleEvent passes each signature event
// to StoreSignature, which copies the record and reads the signer's text and key properties
// through the helpers below. The getters answer from those members alone, so they can be asked
// once the decode is over. A later signature event overwrites the record and the signer of an
// earlier one.
constexpr std::size_t kKeyIdTextSize = 128;

std::string KeyIdText(const PGPKeyID& keyId) {
    char text[kKeyIdTextSize] = {};
    ::PGPGetKeyIDString(&keyId, kPGPKeyIDString_Full, text);
    text[kKeyIdTextSize - 1] = '\0';
    return text;
}

std::string PrimaryUserIdName(PGPKeyRef key) {
    PGPSize size = 0;
    ::PGPGetPrimaryUserIDNameBuffer(key, 0, nullptr, &size);
    // The first call only asks for the size; the extra zero byte and strnlen keep the read inside
    // the buffer whether or not the name comes terminated.
    std::vector<char> name(size + 1, '\0');
    ::PGPGetPrimaryUserIDNameBuffer(key, name.size(), name.data(), &size);
    return std::string(name.data(), ::strnlen(name.data(), name.size()));
}

bool KeyBoolean(PGPKeyRef key, PGPKeyPropName property) {
    PGPBoolean value = 0;
    ::PGPGetKeyBoolean(key, property, &value);
    return value != 0;
}

}  // namespace

PGPError SignatureListener::HandleEvent(PGPContextRef, PGPEvent* event) {
    if (event->type == kPGPEvent_SignatureEvent) {
        m_hasSignature = true;
        StoreSignature(*event);
    }
    return kPGPError_NoErr;
}

const SignatureRecord& SignatureListener::SignatureData() const {
    return m_record;
}

const std::string& SignatureListener::SignerName() const {
    return m_signer;
}

PGPValidity SignatureListener::KeyValidity() const {
    return m_record.keyValidity;
}

bool SignatureListener::IsChecked() const {
    return m_record.checked == 1;
}

bool SignatureListener::IsVerified() const {
    return m_record.verified == 1;
}

bool SignatureListener::HasSignature() const {
    return m_hasSignature;
}

bool SignatureListener::HasImplicitTrust() const {
    return m_implicitTrust;
}

bool SignatureListener::SigningSupported() const {
    return m_signingSupported;
}

// The key reference is only good during the decode: what the reports need of the key is read now.
void SignatureListener::StoreSignature(const PGPEvent& event) {
    m_record = event.data.signatureData;
    // Without a key the key ID is all there is to name the signer, and the property calls below
    // would have nothing to read.
    if (m_record.signingKey == nullptr) {
        m_signer = KeyIdText(m_record.signingKeyID);
        return;
    }
    m_signer = PrimaryUserIdName(m_record.signingKey);
    m_implicitTrust = KeyBoolean(m_record.signingKey, kPGPKeyPropIsAxiomatic);
    m_signingSupported = KeyBoolean(m_record.signingKey, kPGPKeyPropCanSign);
}
