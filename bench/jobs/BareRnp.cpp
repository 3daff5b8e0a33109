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

#include "engine/CompressionChoice.h"

namespace {

// Performs one OpenPGP operation per process, straight through librnp. The command line becomes a
// map of option names to values, from which the input, the passphrase and a session holding the
// loaded keys are made. The operation's name then selects one librnp operation, which is
// configured, executed and destroyed before the output is finished. A librnp call that does not
// succeed is turned into this exception, which ends the work and becomes a message and exit status
// 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void check(rnp_result_t result, const std::string& what) {
    if (result != RNP_SUCCESS) throw Failure(what + ": " + rnp_result_to_string(result));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Failure("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// librnp calls this when it needs to unlock a key; passphrase is the pointer registered by
// Session. The text and its terminating zero must both fit, so a buffer of 256 takes at most 255
// characters. False tells librnp that there is no passphrase.
bool givePassphrase(rnp_ffi_t, void* passphrase, rnp_key_handle_t, const char*, char buf[], size_t size) {
    const auto* text = static_cast<const std::string*>(passphrase);
    if (text->size() >= size) return false;
    std::memcpy(buf, text->c_str(), text->size() + 1);
    return true;
}

class Session {
public:
    Session(const std::string& homedir, const std::string& passphrase) : m_passphrase(passphrase) {
        check(rnp_ffi_create(&m_ffi, "GPG", "GPG"), "ffi");
        // Both ring files have to exist whatever the operation, even for encrypt, which uses no
        // secret key.
        for (const auto& [file, flags] : {std::pair{"/pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS},
                                          std::pair{"/secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS}}) {
            rnp_input_t input = nullptr;
            check(rnp_input_from_path(&input, (homedir + file).c_str()), homedir + file);
            const rnp_result_t loaded = rnp_load_keys(m_ffi, "GPG", input, flags);
            // Destroyed before the result is checked, so that the input is released when loading
            // fails too.
            rnp_input_destroy(input);
            check(loaded, "keys of " + homedir + file);
        }
        // librnp keeps the address of m_passphrase, not its text, so the member must stay where it
        // is as long as m_ffi is in use. This is one reason why a Session can't be copied; the
        // other is that two copies would destroy the same m_ffi.
        check(rnp_ffi_set_pass_provider(m_ffi, givePassphrase, &m_passphrase), "passphrase");
    }
    ~Session() {
        rnp_ffi_destroy(m_ffi);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    rnp_ffi_t ffi() const { return m_ffi; }
    // The caller owns the handle and must destroy it before the session ends.
    rnp_key_handle_t key(const std::string& fingerprint) {
        rnp_key_handle_t key = nullptr;
        check(rnp_locate_key(m_ffi, "fingerprint", fingerprint.c_str(), &key), "key " + fingerprint);
        // librnp reports success with a null handle when no key matches, so the result code alone
        // does not show that a key was found.
        if (key == nullptr) throw Failure("no key " + fingerprint);
        return key;
    }

private:
    rnp_ffi_t m_ffi = nullptr;
    std::string m_passphrase;
};

using Options = std::map<std::string, std::string>;

// The reference points into options and is valid as long as that entry is.
const std::string& option(const Options& options, const std::string& name) {
    const auto found = options.find(name);
    if (found == options.end()) throw Failure("--" + name + " is missing");
    return found->second;
}

// Any value other than "zlib" and "none" leads to the choice made on the input, just as a missing
// option does.
pgpsdk::engine::Compression compressionOf(const Options& options, const std::string& input) {
    const auto found = options.find("compression");
    const std::string choice = found == options.end() ? "choose" : found->second;
    if (choice == "zlib") return {"ZLIB", 6};
    if (choice == "none") return {"Uncompressed", 0};
    return pgpsdk::engine::compressionFor(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
}

void run(const std::string& operation, const Options& options) {
    const std::string input = readFile(option(options, "in"));
    const std::string passphrase = readFile(option(options, "passphrase-file"));
    // The passphrase is the file's first line: "abc\n" gives "abc". Without a line break find
    // returns npos and substr takes the whole file.
    Session session(option(options, "homedir"), passphrase.substr(0, passphrase.find('\n')));
    rnp_input_t in = nullptr;
    rnp_output_t out = nullptr;
    // The false means that librnp reads from input's own memory, so input must outlive in.
    check(rnp_input_from_memory(&in, reinterpret_cast<const uint8_t*>(input.data()), input.size(), false), "input");
    check(rnp_output_to_path(&out, option(options, "out").c_str()), "output");
    const auto hash = options.contains("hash") ? options.at("hash") : std::string("SHA512");
    if (operation == "sign-encrypt" || operation == "encrypt") {
        rnp_op_encrypt_t op = nullptr;
        check(rnp_op_encrypt_create(&op, session.ffi(), in, out), "encrypt");
        rnp_key_handle_t recipient = session.key(option(options, "recipient"));
        check(rnp_op_encrypt_add_recipient(op, recipient), "recipient");
        // Stays null for plain encrypt, and the destroy below is then called with null.
        rnp_key_handle_t signer = nullptr;
        if (operation == "sign-encrypt") {
            signer = session.key(option(options, "signer"));
            check(rnp_op_encrypt_add_signature(op, signer, nullptr), "signer");
            // Set on the operation rather than on the signature, which is why no signature handle
            // is asked for above.
            check(rnp_op_encrypt_set_hash(op, hash.c_str()), "hash");
        }
        const auto compression = compressionOf(options, input);
        check(rnp_op_encrypt_set_armor(op, true), "armour");
        check(rnp_op_encrypt_set_compression(op, compression.algorithm, compression.level), "compression");
        check(rnp_op_encrypt_execute(op), operation);
        rnp_op_encrypt_destroy(op);
        rnp_key_handle_destroy(recipient);
        rnp_key_handle_destroy(signer);
    } else if (operation == "sign") {
        rnp_op_sign_t op = nullptr;
        check(rnp_op_sign_detached_create(&op, session.ffi(), in, out), "sign");
        rnp_key_handle_t signer = session.key(option(options, "signer"));
        check(rnp_op_sign_add_signature(op, signer, nullptr), "signer");
        check(rnp_op_sign_set_hash(op, hash.c_str()), "hash");
        check(rnp_op_sign_set_armor(op, true), "armour");
        check(rnp_op_sign_execute(op), "sign");
        rnp_op_sign_destroy(op);
        rnp_key_handle_destroy(signer);
    } else if (operation == "decrypt") {
        rnp_op_verify_t op = nullptr;
        // The verify operation decrypts as well, writes the plain text to out, and comes to
        // givePassphrase for a protected secret key.
        check(rnp_op_verify_create(&op, session.ffi(), in, out), "decrypt");
        check(rnp_op_verify_execute(op), "decrypt and verify");
        rnp_op_verify_destroy(op);
    } else {
        throw Failure("unknown operation " + operation);
    }
    // Finishing writes out what is still buffered and reports a failed write, so it comes before
    // the destroy.
    check(rnp_output_finish(out), "output");
    rnp_output_destroy(out);
    rnp_input_destroy(in);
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
    // Options are taken in pairs, and a last argument without a partner is left out: with argc 7
    // the pairs start at 2 and 4, and argv[6] is not read.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) {
            std::cerr << "bare_rnp: " << argv[i] << " is not an option\n";
            return 2;
        }
        // The key is stored without its two dashes, and a repeated option keeps its last value.
        // Names that no operation looks up have no effect.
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
