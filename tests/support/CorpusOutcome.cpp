/*
 * Brings three accounts of a mail's signatures, the corpus table, the report text and the log
 * entries, into multisets of strings that a test can compare directly. Order does not count but
 * repetition does: two good signatures from one address stay two entries. Good and bad results
 * carry the signer's address, unknown keys the key ID. The sigs column of a row from expectedMails
 * is the input for expectedSignatures.
 */
#include "CorpusOutcome.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace testsupport {
namespace {

// Takes what stands between the last '<' and the last '>', or "-" when there is no '<' or the last
// '>' comes before it. Without any '>' the rest of the name is taken, since npos is not less than
// open.
std::string emailIn(const std::string& name) {
    const auto open = name.rfind('<');
    const auto close = name.rfind('>');
    return open == std::string::npos || close < open ? "-" : name.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<CorpusMail> expectedMails(const std::filesystem::path& corpus) {
    std::vector<CorpusMail> mails;
    std::ifstream tsv(corpus / "expected.tsv");
    std::string line;
    std::getline(tsv, line);  // the column names
    while (std::getline(tsv, line)) {
        std::istringstream columns(line);
        CorpusMail mail;
        std::getline(columns, mail.file, '\t');
        std::getline(columns, mail.kind, '\t');
        std::getline(columns, mail.decrypt, '\t');
        std::getline(columns, mail.sigs, '\t');
        // A blank line gives an empty file name and is dropped; a short row is kept with its
        // missing columns empty.
        if (!mail.file.empty()) mails.push_back(mail);
    }
    return mails;
}

std::multiset<std::string> expectedSignatures(const std::string& sigs) {
    std::multiset<std::string> results;
    std::istringstream list(sigs);
    for (std::string sig; std::getline(list, sig, ';');) {
        const auto colon = sig.find(':');
        if (colon == std::string::npos) continue;  // "-": no signature
        const std::string status = sig.substr(0, colon), keyId = sig.substr(colon + 1, 16);
        const std::string email = sig.substr(sig.rfind(':') + 1);
        // A status that none of these three conditions names adds nothing to the results.
        if (status == "good" || status == "expkey") results.insert("good:" + email);
        if (status == "bad") results.insert("bad:" + email);
        if (status == "nokey") results.insert("nokey:" + keyId);
    }
    return results;
}

std::multiset<std::string> reportedSignatures(const std::string& mail) {
    static const std::pair<std::string, std::string> kLines[] = {{"Good signature from user ", "good:"},
                                                                 {"WARNING: Bad signature from user ", "bad:"},
                                                                 {"Unknown, KeyID=0x", "nokey:"}};
    std::multiset<std::string> results;
    std::istringstream lines(mail);
    for (std::string line; std::getline(lines, line);) {
        for (const auto& [start, status] : kLines) {
            if (!line.starts_with(start)) continue;
            // Drops the fixed start and everything from the last full stop on. "Unknown,
            // KeyID=0x0123456789ABCDEF." has a start of 17 characters and its stop at 33, which
            // leaves the 16 digits.
            const std::string rest = line.substr(start.size(), line.rfind('.') - start.size());
            results.insert(status + (status == "nokey:" ? rest : emailIn(rest)));
        }
    }
    return results;
}

std::multiset<std::string> loggedSignatures(const std::vector<std::vector<std::string>>& entries) {
    static const std::string kUnknown = "(Unknown, KeyID=0x";
    std::multiset<std::string> results;
    for (const auto& entry : entries) {
        // The signer is the third field, so a shorter entry has none to compare.
        if (entry.size() < 3) continue;
        if (entry[2].starts_with(kUnknown)) {
            results.insert("nokey:" + entry[2].substr(kUnknown.size(), 16));
        } else {
            // With a signer named, any result other than exactly "Good Signature" counts as bad.
            results.insert((entry[0] == "Good Signature" ? "good:" : "bad:") + emailIn(entry[2]));
        }
    }
    return results;
}

}  // namespace testsupport
