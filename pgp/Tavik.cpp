// The PGP engine object.
#include "pgp/Tavik.h"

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

bool Tavik::Encrypt(HWND, PGPContextRef) {
    return false;
}

bool Tavik::Sign(HWND, PGPContextRef) {
    return false;
}

bool Tavik::SignAndEncrypt(HWND, PGPContextRef) {
    return false;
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

void Tavik::CollectAddresses(AddressList&, const std::string&) {}

bool Tavik::FindKeys(const AddressList&, PGPContextRef, PGPKeySetRef*) {
    return false;
}

bool Tavik::MicAlgName(PGPKeyRef, char*) {
    return false;
}
