// bare_rnp: the OpenPGP work of one outgoing or reading job done with nothing but librnp calls,
// as the measure of what the job itself costs on top:
//   bare_rnp sign-encrypt|sign|encrypt|decrypt --homedir DIR --passphrase-file F
//            [--signer FPR] [--recipient FPR] [--hash NAME] [--compression choose|none|zlib]
//            --in FILE --out FILE
// The settings are those of the SDK layer's encode: armoured output, the signing key's hash, a
// detached signature for sign, and for the encrypting jobs ZLIB level 6, none, or the layer's
// own choice on the input ("choose", the default). decrypt decrypts and verifies.
#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <span>
#include <stdexcept>
#include <string>

#include "OutParam.h"
#include "engine/CompressionChoice.h"
#include "engine/RnpHandles.h"

namespace {

using bench::out;
using namespace pgpsdk::engine;

// main catches this type alone and turns it into a message on stderr and exit status 1, so every
// expected failure in the program has to be thrown as a Failure.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Wraps each librnp call, so that the first result other than success ends the job with the step's
// name and librnp's own text for the code. An owner passed through out() is filled when the
// statement around check ends, hence the handles are used from the next statement on.
void check(rnp_result_t result, const std::string& what) {
    if (result != RNP_SUCCESS) throw Failure(what + ": " + rnp_result_to_string(result));
}

// Binary mode keeps CR LF pairs as they are in the file. An empty file gives an empty string; only
// a file that cannot be opened throws.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// librnp calls this when it needs to unlock a key, with the pointer that Session registered. The
// same passphrase is given for every key, and false means that none is given.
bool givePassphrase(rnp_ffi_t, void* passphrase, rnp_key_handle_t, const char*, char buf[], size_t size) {
    const auto* text = static_cast<const std::string*>(passphrase);
    // The terminating zero needs room too: with a buffer of 256 bytes a passphrase of 255
    // characters fits and one of 256 is refused.
    if (text->size() >= size) return false;
    std::memcpy(buf, text->c_str(), text->size() + 1);
    return true;
}

// Holds the librnp context with both key rings loaded. The context keeps a pointer to
// m_passphrase, which is why a Session must not be copied and must outlive each operation made
// from ffi().
class Session {
public:
    Session(const std::string& homedir, const std::string& passphrase) : m_passphrase(passphrase) {
        check(rnp_ffi_create(out(m_ffi), "GPG", "GPG"), "ffi");
        // The names begin with a slash because they are appended to homedir as they stand:
        // "/tmp/keys" becomes "/tmp/keys/pubring.gpg". Both files have to exist, also for jobs
        // that need no secret key.
        for (const auto& [file, flags] : {std::pair{"/pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS},
                                          std::pair{"/secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS}}) {
            RnpInput input;
            check(rnp_input_from_path(out(input), (homedir + file).c_str()), homedir + file);
            check(rnp_load_keys(m_ffi.get(), "GPG", input.get(), flags), "keys of " + homedir + file);
        }
        // Registers the member, not the constructor's parameter, which may be gone by the time
        // librnp asks for the passphrase.
        check(rnp_ffi_set_pass_provider(m_ffi.get(), givePassphrase, &m_passphrase), "passphrase");
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    rnp_ffi_t ffi() const { return m_ffi.get(); }
    // Finds a key in the loaded rings; the returned owner frees the handle, not the key in the
    // ring.
    RnpKey key(const std::string& fingerprint) {
        RnpKey key;
        check(rnp_locate_key(m_ffi.get(), "fingerprint", fingerprint.c_str(), out(key)), "key " + fingerprint);
        // rnp_locate_key reports success with a null handle when nothing matches, so the result
        // code alone does not show a missing key.
        if (key == nullptr) throw Failure("no key " + fingerprint);
        return key;
    }

private:
    // Declared before m_ffi so that it is destroyed after it: the context holds a pointer to this
    // string.
    std::string m_passphrase;
    RnpFfi m_ffi;
};

using Options = std::map<std::string, std::string>;

// The reference points into options, so it is valid only as long as the map is.
const std::string& option(const Options& options, const std::string& name) {
    const auto found = options.find(name);
    if (found == options.end()) throw Failure("--" + name + " is missing");
    return found->second;
}

// Only "zlib" and "none" are fixed settings. A missing option, "choose" and any other word all
// leave the choice to compressionFor, which gets a view of the input and not a copy.
pgpsdk::engine::Compression compressionOf(const Options& options, const std::string& input) {
    const auto found = options.find("compression");
    const std::string choice = found == options.end() ? "choose" : found->second;
    if (choice == "zlib") return {"ZLIB", 6};
    if (choice == "none") return {"Uncompressed", 0};
    return pgpsdk::engine::compressionFor(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
}

// Input, passphrase and key rings are read before the output is opened, so a failure in one of
// these leaves the output path untouched.
void run(const std::string& operation, const Options& options) {
    const std::string input = readFile(option(options, "in"));
    const std::string passphrase = readFile(option(options, "passphrase-file"));
    // Only the first line counts: "secret\n" gives "secret". Without a line break find returns
    // npos and substr takes the whole text.
    Session session(option(options, "homedir"), passphrase.substr(0, passphrase.find('\n')));
    RnpInput in;
    RnpOutput written;
    // The false tells librnp not to copy the bytes: it reads from the string input, which
    // therefore is declared before the handle and must not change until the job is done.
    check(rnp_input_from_memory(out(in), reinterpret_cast<const uint8_t*>(input.data()), input.size(), false), "input");
    check(rnp_output_to_path(out(written), option(options, "out").c_str()), "output");
    const auto hash = options.contains("hash") ? options.at("hash") : std::string("SHA512");
    if (operation == "sign-encrypt" || operation == "encrypt") {
        // Declared after in and written, so the operation is destroyed before the streams it works
        // on; the other two branches do the same.
        RnpOpEncrypt op;
        check(rnp_op_encrypt_create(out(op), session.ffi(), in.get(), written.get()), "encrypt");
        const RnpKey recipient = session.key(option(options, "recipient"));
        check(rnp_op_encrypt_add_recipient(op.get(), recipient.get()), "recipient");
        // Stays empty for plain encrypt. It is declared outside the inner block so that the handle
        // is still held when the operation executes.
        RnpKey signer;
        if (operation == "sign-encrypt") {
            signer = session.key(option(options, "signer"));
            // The null asks for no handle to this one signature; the hash is set on the whole
            // operation instead.
            check(rnp_op_encrypt_add_signature(op.get(), signer.get(), nullptr), "signer");
            check(rnp_op_encrypt_set_hash(op.get(), hash.c_str()), "hash");
        }
        const auto compression = compressionOf(options, input);
        check(rnp_op_encrypt_set_armor(op.get(), true), "armour");
        check(rnp_op_encrypt_set_compression(op.get(), compression.algorithm, compression.level), "compression");
        check(rnp_op_encrypt_execute(op.get()), operation);
    } else if (operation == "sign") {
        RnpOpSign op;
        // Detached means that the output holds the signature alone and not the signed text.
        check(rnp_op_sign_detached_create(out(op), session.ffi(), in.get(), written.get()), "sign");
        const RnpKey signer = session.key(option(options, "signer"));
        check(rnp_op_sign_add_signature(op.get(), signer.get(), nullptr), "signer");
        check(rnp_op_sign_set_hash(op.get(), hash.c_str()), "hash");
        check(rnp_op_sign_set_armor(op.get(), true), "armour");
        check(rnp_op_sign_execute(op.get()), "sign");
    } else if (operation == "decrypt") {
        // Names no key: librnp picks the secret key from the loaded rings and asks givePassphrase
        // if it is protected.
        RnpOpVerify op;
        check(rnp_op_verify_create(out(op), session.ffi(), in.get(), written.get()), "decrypt");
        check(rnp_op_verify_execute(op.get()), "decrypt and verify");
    } else {
        throw Failure("unknown operation " + operation);
    }
    // Finishing here brings a late write error to check; the owner's destructor has no way to
    // report one.
    check(rnp_output_finish(written.get()), "output");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: bare_rnp sign-encrypt|sign|encrypt|decrypt --homedir DIR --passphrase-file F "
                     "[--signer FPR] [--recipient FPR] [--hash NAME] [--compression choose|none|zlib] "
                     "--in FILE --out FILE\n";
        return 2;
    }
    Options options;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            std::cerr << "bare_rnp: " << argv[i] << " is not an option\n";
            return 2;
        }
        // The key is the name without its two dashes, so "--in" is stored as "in". When an option
        // is repeated, the last value wins.
        options[argv[i] + 2] = argv[i + 1];
    }
    try {
        run(argv[1], options);
        return 0;
    } catch (const Failure& failure) {
        std::cerr << "bare_rnp: " << failure.what() << "\n";
        return 1;
    }
}
