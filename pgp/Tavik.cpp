// The PGP engine object, and the addresses and keys of the outgoing jobs.
#include "pgp/Tavik.h"

#include <cstring>

#include "frame/HostText.h"
#include "pgp/AddressList.h"
#include "pgp/AddressTokenizer.h"
#include "pgp/MicAlg.h"
#include "pgp/SdkHandle.h"

namespace {
constexpr UINT kFooterString = 11;
}

Tavik::Tavik(HINSTANCE instance) : m_instance(instance), m_api(BkApi::Instance()), m_footer(instance) {
    m_footer.Load(kFooterString);
    Reset();
}

void Tavik::Reset() {
    m_mail = nullptr;
    m_pgpMimeChoice = true;
}

bool Tavik::IsPgpMime() {
    return m_pgpMimeChoice;
}

void Tavik::SetMail(PgpMail* mail) {
    m_mail = mail;
}

PgpMail* Tavik::GetMail() {
    return m_mail;
}

// The host turns the field's value into its recipients, separated by "," or ";". An address
// left empty (as of "Name <>") could never name a key, so it is not taken.
void Tavik::CollectAddresses(AddressList& list, const std::string& headerValue) {
    if (m_api == nullptr) return;
    const HostText serialized(*m_api, m_api->BKA_SerializeRcpts(headerValue.c_str()));
    if (!serialized) return;
    std::string text = serialized.Copy();
    for (char* token = AddressTokenizer::NextAddress(text.data()); token != nullptr;
         token = AddressTokenizer::NextAddress(nullptr)) {
        const std::string address = AddressTokenizer::SplitAddress(token);
        if (!address.empty()) list.Append(address);
    }
}

// One filter for all the addresses: each address's e-mail filter, joined by union in list order.
bool Tavik::FindKeys(const AddressList& list, PGPContextRef context, PGPKeySetRef* keys) {
    KeySetHandle rings;
    if (PGPOpenDefaultKeyRings(context, kPGPOpenKeyRingFlags_Mutable, rings.Out()) != kPGPError_NoErr) return false;
    FilterHandle filter;
    for (const std::string& address : list) {
        FilterHandle one;
        if (PGPNewUserIDEmailFilter(context, address.c_str(), kPGPMatchEqual, one.Out()) != kPGPError_NoErr)
            return false;
        if (!filter) {
            filter = std::move(one);
            continue;
        }
        // The union takes over both filters, whatever its result.
        PGPFilterRef joined = nullptr;
        const PGPError error = PGPUnionFilters(filter.Release(), one.Release(), &joined);
        *filter.Out() = joined;
        if (error != kPGPError_NoErr) return false;
    }
    if (!filter) return false;
    KeySetHandle found;
    if (PGPFilterKeySet(rings.Get(), filter.Get(), found.Out()) != kPGPError_NoErr) return false;
    *keys = found.Release();
    return true;
}

bool Tavik::MicAlgName(PGPKeyRef signingKey, char* name) {
    PGPHashAlgorithm hash = 0;
    if (PGPGetHashAlgUsed(signingKey, &hash) != kPGPError_NoErr) return false;
    const char* micalg = MicAlg::NameOf(hash);
    if (micalg == nullptr) return false;
    std::memcpy(name, micalg, std::strlen(micalg) + 1);
    return true;
}
