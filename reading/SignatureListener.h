// The listener of a decode that checks signatures: it keeps what the SDK reported about the last
// signature of the decode, and who made it.
#pragma once

#include <string>

#include "reading/EventListener.h"

// The SDK's data of one signature event, as it was reported.
using SignatureRecord = PGPEventSignatureData;

class SignatureListener : public EventListener {
public:
    SignatureListener() = default;

    // Keeps every signature event (event 12); answers every event with 0.
    PGPError HandleEvent(PGPContextRef context, PGPEvent* event) override;

    virtual const SignatureRecord& SignatureData() const;
    // The signer's primary user ID when the key is on the key rings, else the key ID as text.
    virtual const std::string& SignerName() const;
    virtual PGPValidity KeyValidity() const;
    virtual bool IsChecked() const;
    virtual bool IsVerified() const;
    // Whether the decode reported a signature at all.
    virtual bool HasSignature() const;
    // The signing key is the user's own (the SDK's implicit trust).
    virtual bool HasImplicitTrust() const;
    // The signing key can sign.
    virtual bool SigningSupported() const;
    virtual void StoreSignature(const PGPEvent& event);

private:
    std::string m_signer;
    bool m_hasSignature = false;
    bool m_implicitTrust = false;
    bool m_signingSupported = false;
    SignatureRecord m_record{};
};
