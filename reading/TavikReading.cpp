// The reading operations of the engine, not written yet: each leaves the mail as it is.
#include "pgp/Tavik.h"

// Gives the engine's reading and report methods bodies that do nothing: those with a result return
// false at once, and mail, context, listeners and output strings stay untouched. Only
// FormatLocalTime writes anything, an empty string, so that its caller finds a terminated buffer.
bool Tavik::DecryptMime(HWND, PGPContextRef) {
    return false;
}

bool Tavik::DecryptInline(HWND, PGPContextRef) {
    return false;
}

bool Tavik::DecryptMessage(BkMail*, HWND, PGPContextRef) {
    return false;
}

bool Tavik::DecryptParts(BkMail*, HWND, PGPContextRef) {
    return false;
}

bool Tavik::VerifySigned(BkMail*, HWND, PGPContextRef) {
    return false;
}

bool Tavik::DecryptEncrypted(BkMail*, HWND, PGPContextRef) {
    return false;
}

bool Tavik::VerifyDetached(PGPContextRef, const std::string&, const std::string&, EventListener&) {
    return false;
}

bool Tavik::DecodeDiscard(PGPContextRef, const std::string&, EventListener&) {
    return false;
}

bool Tavik::DecodeToText(PGPContextRef, const std::string&, EventListener&, std::string&) {
    return false;
}

bool Tavik::MakeSignatureReport(SignatureListener&, std::string&) {
    return false;
}

void Tavik::LogSignature(HWND, PGPContextRef, SignatureListener&, const std::string&) {}

void Tavik::TmToSystemTime(const std::tm&, SYSTEMTIME&) {}

void Tavik::FormatLocalTime(PGPTime, char* buffer, int size) {
    // With a size of 0 there is no room even for the terminator, so the buffer is left alone.
    if (size > 0) buffer[0] = '\0';
}
