// The PGP engine: the one object that carries out every PGP job on the mail it is given, on the
// worker thread, with the host window of the job and the worker's SDK context. Its virtual
// operations, in this order, are every PGP operation of the plug-in: the outgoing ones are
// defined in pgp/, the reading ones in reading/.
#pragma once

#include <windows.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "frame/BkApi.h"
#include "frame/ResText.h"
#include "pgpsdk/PGPsdk.h"

class AddressList;
class BkMail;
class EventListener;
class PgpMail;
class SharedText;
class SignatureListener;

class Tavik {
public:
    explicit Tavik(HINSTANCE instance);
    virtual ~Tavik() = default;
    Tavik(const Tavik&) = delete;
    Tavik& operator=(const Tavik&) = delete;

    // No current mail, PGP/MIME chosen.
    virtual void Reset();

    // The jobs; each works on the current mail in place and reports success.
    virtual bool Encrypt(HWND window, PGPContextRef context);
    virtual bool Sign(HWND window, PGPContextRef context);
    virtual bool SignAndEncrypt(HWND window, PGPContextRef context);
    virtual bool DecryptMime(HWND window, PGPContextRef context);
    virtual bool DecryptInline(HWND window, PGPContextRef context);

    // Whether the last outgoing job that got past its dialogs chose PGP/MIME.
    virtual bool IsPgpMime();
    // The mail of the job; the engine never owns or deletes it.
    virtual void SetMail(PgpMail* mail);
    virtual PgpMail* GetMail();

    // Reading: one mail with its embedded mails, the PGP/MIME parts of one tree, and one part.
    // depth: how many embedded mails enclose the mail (0 for the job's own mail).
    virtual bool DecryptMessage(BkMail* mail, HWND window, PGPContextRef context, unsigned depth);
    virtual bool DecryptParts(BkMail* mail, HWND window, PGPContextRef context);
    virtual bool VerifySigned(BkMail* part, HWND window, PGPContextRef context);
    virtual bool DecryptEncrypted(BkMail* part, HWND window, PGPContextRef context);
    // The decode calls of the reading side; each reports whether the SDK's decode succeeded.
    virtual bool VerifyDetached(PGPContextRef context, const std::string& signedData, const std::string& signature,
                                EventListener& listener);
    virtual bool DecodeDiscard(PGPContextRef context, const std::string& text, EventListener& listener);
    // The decoded text is the SDK's output buffer, held in place.
    virtual bool DecodeToText(PGPContextRef context, std::string_view input, EventListener& listener,
                              SharedText& output);
    // The report of a signature in a mail, and its message to PGP's log.
    virtual bool MakeSignatureReport(SignatureListener& listener, std::string& output);
    virtual void LogSignature(HWND window, PGPContextRef context, SignatureListener& listener,
                              const std::string& subject);

    // Outgoing: addresses and keys.
    virtual void CollectAddresses(AddressList& list, const std::string& headerValue);
    virtual bool FindKeys(const AddressList& list, PGPContextRef context, PGPKeySetRef* keys);
    // The micalg name of the signing key's hash, with its terminator, into name (room for
    // MicAlg::kNameSize bytes); false for a hash that has no such name.
    virtual bool MicAlgName(PGPKeyRef signingKey, char* name);

    // Signing times as text.
    virtual void TmToSystemTime(const std::tm& time, SYSTEMTIME& systemTime);
    virtual void FormatLocalTime(PGPTime time, char* buffer, int size);

private:
    // A report on the signature over content, which is the whole mail the user reads or only a
    // part of it; false when the listener has no signature.
    bool ReportOn(const BkMail& content, bool wholeMail, SignatureListener& listener, std::string& output);
    bool SignatureReport(SignatureListener& listener, const std::string& opening, std::string& output);
    // Whether text holds a line of a report as this plug-in writes them, in the user's language.
    bool ImitatesReport(std::string_view text) const;
    bool ImitatesReport(const BkMail& mail) const;
    // The words of the report lines looked for: the longest piece of each, as a mail may hold it.
    std::vector<std::string> ImitableWords() const;
    // Whether the part is all the user reads of the job's mail: the mail itself, or what a
    // decryption of it brought to light.
    bool CoversWholeMail(const BkMail& part) const;

    HINSTANCE m_instance;
    BkApi* m_api;
    PgpMail* m_mail = nullptr;
    bool m_pgpMimeChoice = true;
    // The version text of every armoured output.
    ResText m_footer;
    // Of the mail being read: the parts that are the whole of what the user reads, and whether
    // text in it looks like a report, which each report of it then warns of.
    std::vector<const BkMail*> m_wholeMail;
    bool m_imitatedReport = false;
};
