// Signature results of corpus mails in one comparable form, "good:EMAIL", "bad:EMAIL" or
// "nokey:KEYID": as GnuPG's outcome in expected.tsv gives them, and as the plug-in's report parts
// and PGP's log name them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace testsupport {

// expected.tsv's signature column (STATUS:KEYID16:EMAIL;...). GnuPG's good signatures by keys
// expired since count as good; its errors are no result.
std::multiset<std::string> expectedSignatures(const std::string& sigs);
// The signatures that the report parts of a mail name.
std::multiset<std::string> reportedSignatures(const std::string& mail);
// The signatures of PGP's log entries (result, subject, signer or "(Unknown, KeyID=0x...)", ...).
std::multiset<std::string> loggedSignatures(const std::vector<std::vector<std::string>>& entries);

}  // namespace testsupport
