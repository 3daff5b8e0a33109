// GMime 3 with its GnuPG back end as a second peer that reads what the plug-in writes, through
// GMime's own OpenPGP calls: multipart/signed verified, multipart/encrypted decrypted, and the
// armoured text of a part decrypted or verified. The peer works in a GnuPG home of its own, a copy
// of the test keys' home whose agent holds every passphrase beforehand (GMime asks for none), and
// stops that agent when it goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "TestKeys.h"

namespace b2host::test {

struct PeerSignature {
    bool good = false;        // valid and not bad, by a key the peer holds
    std::string fingerprint;  // of the signing key
};

struct PeerReading {
    std::string error;                    // what GMime said when it could not read the mail; "" otherwise
    std::vector<std::string> leaves;      // the decoded content of each leaf part, in order
    std::vector<PeerSignature> signatures;
};

class GmimePeer final {
public:
    explicit GmimePeer(const testsupport::TestKeys& keys);
    ~GmimePeer();
    GmimePeer(const GmimePeer&) = delete;
    GmimePeer& operator=(const GmimePeer&) = delete;

    // The mail's top-level multipart/signed, verified; leaves are those of its signed content.
    PeerReading verifySigned(const std::string& mail) const;
    // The mail's top-level multipart/encrypted, decrypted; leaves are those of the decrypted entity.
    PeerReading decryptEncrypted(const std::string& mail) const;
    // The first text part that holds armour, decrypted (a PGP message) or verified (a
    // clear-signed one); leaves holds its content afterwards.
    PeerReading readArmour(const std::string& mail) const;

private:
    testsupport::GnupgHome m_home;
};

// The decoded content of each leaf part of a MIME entity or mail, in order, as GMime parses it.
std::vector<std::string> leavesOf(const std::string& entity);

}  // namespace b2host::test
