// GnuPG's outcome on the corpus mails, as the corpus's expected.tsv gives it, and signature
// results in one comparable form, "good:EMAIL", "bad:EMAIL" or "nokey:KEYID": as expected.tsv
// gives them, and as the plug-in's report parts and PGP's log name them.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// A row of expected.tsv.
struct CorpusMail {
    std::string file;     // relative to the corpus folder
    std::string kind;     // pgpmime, inline or none
    std::string decrypt;  // yes, no or n/a
    std::string sigs;     // STATUS:KEYID16:EMAIL;...
};

// The mails that expected.tsv in the corpus folder lists; none where it is not there.
std::vector<CorpusMail> expectedMails(const std::filesystem::path& corpus);

// expected.tsv's signature column (STATUS:KEYID16:EMAIL;...). GnuPG's good signatures by keys
// expired since count as good; its errors are no result.
std::multiset<std::string> expectedSignatures(const std::string& sigs);
// The signatures that the report parts of a mail name.
std::multiset<std::string> reportedSignatures(const std::string& mail);
// The signatures of PGP's log entries (result, subject, signer or "(Unknown, KeyID=0x...)", ...).
std::multiset<std::string> loggedSignatures(const std::vector<std::vector<std::string>>& entries);

}  // namespace testsupport
