// GMime as the plug-in's peer.
#include "GmimePeer.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "GObjectPtr.h"
#include "pgpsdk/ShellQuote.h"

namespace b2host::test {
namespace {

// The people whose secret keys the peer may need. A name that a given set of test keys lacks is
// passed over in presetPassphrases, so the list can cover several kinds of keys.
const char* const kPeople[] = {"alice", "bob", "carol", "sha256", "sha384"};

// The keygrips of a key and its subkeys, from gpg's listing of the secret keys.
std::vector<std::string> keygripsOf(const testsupport::GnupgHome& home, const std::string& fingerprint) {
    // The agent files secret keys by keygrip, not by fingerprint, and a key and its subkeys have
    // one each, so a single fingerprint can yield several grips.
    const auto listed = home.gpg({"--with-keygrip", "--with-colons", "--list-secret-keys", fingerprint});
    std::vector<std::string> grips;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("grp:")) continue;
        const auto end = line.find_last_not_of(':');
        // The grip is the last non-empty field of the record. For "grp:::::::::AB12:", end is 15
        // (the "2") and the colon before the field is at 11, so four characters from 12 on are
        // taken: "AB12".
        grips.push_back(line.substr(line.rfind(':', end) + 1, end - line.rfind(':', end)));
    }
    return grips;
}

// Gives the home's agent the passphrase of each secret key, so that no pinentry is ever asked.
void presetPassphrases(const testsupport::GnupgHome& home, const testsupport::TestKeys& keys) {
    // Must be written before the agent starts: it reads this file at start-up and refuses preset
    // passphrases without the option.
    testsupport::writeFile(home.path() / "gpg-agent.conf", "allow-preset-passphrase\n");
    // Put before each shell command below, because the constructor sets GNUPGHOME for the process
    // only after this function returns.
    const std::string env = "GNUPGHOME=" + pgpsdk::shellQuoted(home.path().string()) + " ";
    if (std::system((env + "gpgconf --launch gpg-agent").c_str()) != 0) {
        throw std::runtime_error("cannot start gpg-agent for GMime's home");
    }
    for (const char* name : kPeople) {
        const testsupport::Person* person = nullptr;
        try {
            person = &keys.person(name);
        } catch (const std::invalid_argument&) {
            continue;  // a kind of keys without this person
        }
        for (const std::string& grip : keygripsOf(home, person->fingerprint)) {
            const std::string preset = env + "/usr/lib/gnupg/gpg-preset-passphrase --preset " + grip;
            FILE* pipe = ::popen(preset.c_str(), "w");
            if (pipe == nullptr) throw std::runtime_error("cannot run gpg-preset-passphrase");
            // The passphrase goes through standard input, which keeps it off the command line, and
            // without a line end.
            std::fputs(person->passphrase.c_str(), pipe);
            // pclose waits for the tool to finish, so the passphrase is in the agent before the
            // next one is given, and a refusal shows up here as a non-zero status.
            if (::pclose(pipe) != 0) throw std::runtime_error("gpg-preset-passphrase failed for " + person->userId);
        }
    }
}

// Takes over the error: the message is copied first, then the GError is freed, so the caller must
// not use it again. The fallback serves when there is no error or it has no message.
std::string errorText(GError* error, const char* fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    if (error != nullptr) ::g_error_free(error);
    return text;
}

// Throws on a mail that cannot be parsed, whereas failures to verify or decrypt are returned in
// PeerReading::error.
GObjectPtr<GMimeMessage> parsed(const std::string& text) {
    initGMime();
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream.get()));
    GObjectPtr<GMimeMessage> message(::g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message) throw std::runtime_error("GMime cannot parse the mail");
    return message;
}

// Writing the data wrapper to a stream undoes the transfer encoding (base64, quoted-printable) but
// leaves the charset as it is. A part without content gives "".
std::string decodedContent(GMimePart* part) {
    GMimeDataWrapper* content = ::g_mime_part_get_content(part);
    if (content == nullptr) return "";
    GObjectPtr<GMimeStream> decoded(::g_mime_stream_mem_new());
    ::g_mime_data_wrapper_write_to_stream(content, decoded.get());
    GByteArray* bytes = ::g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded.get()));
    // The byte array belongs to the stream, so it is copied before the stream goes; the explicit
    // length keeps any NUL bytes.
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// Walks depth first, which gives the leaves in mail order. An object that is neither a multipart
// nor a part, such as an attached message/rfc822, adds nothing and is not entered.
void collectLeaves(GMimeObject* object, std::vector<std::string>& leaves) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < ::g_mime_multipart_get_count(multipart); ++i) {
            collectLeaves(::g_mime_multipart_get_part(multipart, i), leaves);
        }
    } else if (GMIME_IS_PART(object)) {
        leaves.push_back(decodedContent(GMIME_PART(object)));
    }
}

// Borrows the list and copies what it needs. A null list, as from a message encrypted but not
// signed, gives no signatures.
std::vector<PeerSignature> signaturesOf(GMimeSignatureList* list) {
    std::vector<PeerSignature> signatures;
    if (list == nullptr) return signatures;
    for (int i = 0; i < ::g_mime_signature_list_length(list); ++i) {
        GMimeSignature* signature = ::g_mime_signature_list_get_signature(list, i);
        const GMimeSignatureStatus status = ::g_mime_signature_get_status(signature);
        const char* fingerprint = ::g_mime_certificate_get_fingerprint(::g_mime_signature_get_certificate(signature));
        // The status is a set of bits: valid with green counts as good, valid with red does not.
        signatures.push_back({(status & GMIME_SIGNATURE_STATUS_VALID) != 0 && (status & GMIME_SIGNATURE_STATUS_RED) == 0,
                              fingerprint != nullptr ? fingerprint : ""});
    }
    return signatures;
}

GMimePart* firstArmouredPart(GMimeObject* root) {
    GMimePartIterPtr iter(::g_mime_part_iter_new(root));
    do {
        GMimeObject* object = ::g_mime_part_iter_get_current(iter.get());
        // In a do-while loop, continue goes on to the condition, so the iterator still advances
        // past a skipped object.
        if (object == nullptr || !GMIME_IS_PART(object)) continue;
        if (decodedContent(GMIME_PART(object)).find("-----BEGIN PGP ") != std::string::npos) return GMIME_PART(object);
    } while (::g_mime_part_iter_next(iter.get()));
    return nullptr;
}

}  // namespace

// Needs no GmimePeer, hence its own initGMime call. An entity GMime cannot parse gives an empty
// list, not an exception.
std::vector<std::string> leavesOf(const std::string& entity) {
    initGMime();
    GObjectPtr<GMimeStream> stream(::g_mime_stream_mem_new_with_buffer(entity.data(), entity.size()));
    GObjectPtr<GMimeParser> parser(::g_mime_parser_new_with_stream(stream.get()));
    GObjectPtr<GMimeObject> object(::g_mime_parser_construct_part(parser.get(), nullptr));
    std::vector<std::string> leaves;
    if (object) collectLeaves(object.get(), leaves);
    return leaves;
}

// GNUPGHOME belongs to the whole process, so only one peer should live at a time. It is set last,
// once the presets have succeeded: if they throw, the destructor does not run and the environment
// is still untouched.
GmimePeer::GmimePeer(const testsupport::TestKeys& keys) : m_home(keys.gnupg().path()) {
    presetPassphrases(m_home, keys);
    // GMime's GnuPG back end runs gpg, which takes its home from the environment.
    ::setenv("GNUPGHOME", m_home.path().c_str(), 1);
    initGMime();
}

GmimePeer::~GmimePeer() {
    ::unsetenv("GNUPGHOME");
}

PeerReading GmimePeer::verifySigned(const std::string& mail) const {
    const auto message = parsed(mail);
    GMimeObject* root = ::g_mime_message_get_mime_part(message.get());
    PeerReading reading;
    if (!GMIME_IS_MULTIPART_SIGNED(root)) {
        reading.error = "not multipart/signed";
        return reading;
    }
    GError* error = nullptr;
    GObjectPtr<GMimeSignatureList> list(::g_mime_multipart_signed_verify(GMIME_MULTIPART_SIGNED(root),
                                                                         GMIME_VERIFY_NONE, &error));
    // A null list means the check could not be carried out. A signature that was checked and found
    // bad is still in the list, with good false.
    if (!list) {
        reading.error = errorText(error, "verification failed");
        return reading;
    }
    reading.signatures = signaturesOf(list.get());
    // Only the signed content is walked, so the signature part is not among the leaves.
    collectLeaves(::g_mime_multipart_get_part(GMIME_MULTIPART(root), GMIME_MULTIPART_SIGNED_CONTENT), reading.leaves);
    return reading;
}

PeerReading GmimePeer::decryptEncrypted(const std::string& mail) const {
    const auto message = parsed(mail);
    GMimeObject* root = ::g_mime_message_get_mime_part(message.get());
    PeerReading reading;
    if (!GMIME_IS_MULTIPART_ENCRYPTED(root)) {
        reading.error = "not multipart/encrypted";
        return reading;
    }
    GError* error = nullptr;
    GMimeDecryptResult* rawResult = nullptr;
    GObjectPtr<GMimeObject> decrypted(::g_mime_multipart_encrypted_decrypt(
        GMIME_MULTIPART_ENCRYPTED(root), GMIME_DECRYPT_NONE, nullptr, &rawResult, &error));
    // Owned before the failure check, so that the result is released on either path.
    GObjectPtr<GMimeDecryptResult> result(rawResult);
    if (!decrypted) {
        reading.error = errorText(error, "decryption failed");
        return reading;
    }
    reading.signatures = signaturesOf(::g_mime_decrypt_result_get_signatures(result.get()));
    collectLeaves(decrypted.get(), reading.leaves);
    return reading;
}

PeerReading GmimePeer::readArmour(const std::string& mail) const {
    const auto message = parsed(mail);
    PeerReading reading;
    // The part belongs to the message, which must stay alive until the end of this method.
    GMimePart* part = firstArmouredPart(::g_mime_message_get_mime_part(message.get()));
    if (part == nullptr) {
        reading.error = "no armour";
        return reading;
    }
    GError* error = nullptr;
    const std::string armour = decodedContent(part);
    // Only the clear-signed header leads to verification; any other armour is treated as
    // encrypted.
    if (armour.find("-----BEGIN PGP SIGNED MESSAGE-----") != std::string::npos) {
        ::g_mime_part_set_openpgp_data(part, GMIME_OPENPGP_DATA_SIGNED);
        GObjectPtr<GMimeSignatureList> list(::g_mime_part_openpgp_verify(part, GMIME_VERIFY_NONE, &error));
        if (!list) {
            reading.error = errorText(error, "verification failed");
            return reading;
        }
        reading.signatures = signaturesOf(list.get());
    } else {
        ::g_mime_part_set_openpgp_data(part, GMIME_OPENPGP_DATA_ENCRYPTED);
        GObjectPtr<GMimeDecryptResult> result(::g_mime_part_openpgp_decrypt(part, GMIME_DECRYPT_NONE, nullptr, &error));
        if (!result) {
            reading.error = errorText(error, "decryption failed");
            return reading;
        }
        reading.signatures = signaturesOf(::g_mime_decrypt_result_get_signatures(result.get()));
    }
    // Decoded again, not taken from armour above: the GMime call has replaced the part's content
    // with the plain text.
    reading.leaves.push_back(decodedContent(part));
    return reading;
}

}  // namespace b2host::test
