// PgpMimeResult: a composed mail turned, in place, into its PGP/MIME form: multipart/encrypted
// with the version part and the armoured message, or multipart/signed with the signed entity and
// the armoured detached signature. The mail's other header fields stay as they were; its former
// body, parts and epilogue go.
#pragma once

#include <string>

#include "mail/SharedText.h"

class BkMail;

class PgpMimeResult final {
public:
    // The armoured message becomes the encrypted part's body where it lies, without a copy.
    static void MakeEncrypted(BkMail& mail, SharedText armoured);
    // signedData is the entity exactly as it was signed, which the entity part is read from in
    // place; micalg the name of its hash ("sha256").
    static void MakeSigned(BkMail& mail, SharedText signedData, const std::string& signature,
                           const std::string& micalg);
};
