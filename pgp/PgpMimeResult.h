// PgpMimeResult: a composed mail turned, in place, into its PGP/MIME form: multipart/encrypted
// with the version part and the armoured message, or multipart/signed with the signed entity and
// the armoured detached signature. The mail's other header fields stay as they were; its former
// body, parts and epilogue go.
#pragma once

#include <string>

class BkMail;

class PgpMimeResult final {
public:
    static void MakeEncrypted(BkMail& mail, std::string armoured);
    // signedData is the entity exactly as it was signed; micalg the name of its hash ("sha256").
    static void MakeSigned(BkMail& mail, std::string signedData, const std::string& signature,
                           const std::string& micalg);
};
