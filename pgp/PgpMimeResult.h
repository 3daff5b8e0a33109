// PgpMimeResult: a composed mail turned, in place, into its PGP/MIME form: multipart/encrypted
// with the version part and the armoured message, or multipart/signed with the signed entity and
// the armoured detached signature. The mail's other header fields stay as they were; its former
// body, parts and epilogue go.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class BkMail;

class PgpMimeResult final {
public:
    // The armoured message is first only looked at, for the boundary, and taken from take once the
    // mail has let go of its former body and parts, so that their text and the message's copy
    // are never held at once.
    static void MakeEncrypted(BkMail& mail, std::string_view armoured, const std::function<std::string()>& take);
    // signedData is the entity exactly as it was signed; micalg the name of its hash ("sha256").
    static void MakeSigned(BkMail& mail, std::string signedData, const std::string& signature,
                           const std::string& micalg);
};
