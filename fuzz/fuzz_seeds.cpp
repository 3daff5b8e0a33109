// Writes the seed inputs of the fuzz targets that need the tests' keys: armour and binary packets
// that gpg makes with them (encrypted to the user, signed by a correspondent, clear-signed, a
// detached signature, a public key block), as displayed texts, as decode inputs and inside
// PGP/MIME mails.
//   fuzz_seeds FOLDER   makes FOLDER/<target>/ for each of those targets
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "PgpMimeLayout.h"
#include "SdkDecodeCheck.h"
#include "TestKeys.h"

namespace {

namespace fs = std::filesystem;
using namespace reading::test;
using testsupport::TestKeys;

const TestKeys& keys() {
    return TestKeys::of(testsupport::KeyKind::Curve25519);
}

std::string gpg(const std::vector<std::string>& args, const std::string& input) {
    const auto run = keys().gnupg().gpg(args, input);
    if (run.exitCode != 0) throw std::runtime_error("gpg failed: " + run.messages);
    return run.output;
}

std::vector<std::string> bobSigns() {
    const auto& bob = keys().person("bob");
    return {"--passphrase", bob.passphrase, "-u", bob.fingerprint};
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct Armour {
    std::string encrypted, signedEncrypted, symmetric, clearSigned, detached, publicKey;
    std::string binaryEncrypted, binarySigned;
};

Armour make() {
    const std::string alice = keys().person("alice").fingerprint;
    const std::string text = "Hello Alice,\r\nthe plan stands.\r\n";
    Armour a;
    a.encrypted = gpg({"--armor", "--trust-model", "always", "-r", alice, "--encrypt"}, text);
    a.signedEncrypted = gpg(with(bobSigns(), {"--armor", "--trust-model", "always", "-r", alice, "--sign", "--encrypt"}), text);
    a.symmetric = gpg({"--armor", "--s2k-count", "65536", "--passphrase", keys().person("alice").passphrase, "--symmetric"}, text);
    a.clearSigned = gpg(with(bobSigns(), {"--clearsign"}), text);
    a.detached = gpg(with(bobSigns(), {"--armor", "--detach-sign"}), std::string(kDetachedSignedData));
    a.publicKey = gpg({"--armor", "--export", keys().person("bob").fingerprint}, "");
    a.binaryEncrypted = gpg({"--trust-model", "always", "-r", alice, "--encrypt"}, text);
    a.binarySigned = gpg(with(bobSigns(), {"--sign"}), text);
    return a;
}

void write(const fs::path& folder, const std::string& name, const std::string& data) {
    fs::create_directories(folder);
    std::FILE* file = std::fopen((folder / name).c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + (folder / name).string());
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + (folder / name).string());
}

void writeSeeds(const fs::path& into) {
    const Armour a = make();
    const fs::path inlineSeeds = into / "inline_fuzzer", decode = into / "decode_fuzzer", mime = into / "decrypt_mime_fuzzer";
    write(inlineSeeds, "encrypted", "Hi,\r\n\r\n" + a.encrypted);
    write(inlineSeeds, "signed-encrypted", a.signedEncrypted);
    write(inlineSeeds, "two-blocks", a.encrypted + "\r\n> quoted\r\n" + a.symmetric);
    write(inlineSeeds, "clear-signed", a.clearSigned);
    write(inlineSeeds, "key-then-message", a.publicKey + a.signedEncrypted);
    write(decode, "encrypted", '\0' + a.encrypted);
    write(decode, "signed-encrypted", '\0' + a.signedEncrypted);
    write(decode, "symmetric", '\0' + a.symmetric);
    write(decode, "binary-encrypted", '\0' + a.binaryEncrypted);
    write(decode, "binary-signed", '\0' + a.binarySigned);
    write(decode, "clear-signed", '\1' + a.clearSigned);
    write(decode, "public-key", '\1' + a.publicKey);
    write(decode, "detached", '\2' + a.detached);
    const std::string entity(kDetachedSignedData);
    write(mime, "signed", MailOf(SignedEntity(entity, a.detached)));
    write(mime, "encrypted", MailOf(EncryptedEntity(a.signedEncrypted)));
    write(mime, "encrypted-signed",
          MailOf(EncryptedEntity(gpg({"--armor", "--trust-model", "always", "-r", keys().person("alice").fingerprint,
                                      "--encrypt"},
                                     SignedEntity(entity, a.detached)))));
    write(mime, "mixed-forwarded",
          MailOf(MixedEntity({TextEntity("See below.\r\n"), ForwardedEntity(MailOf(SignedEntity(entity, a.detached)))})));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
        return 2;
    }
    try {
        writeSeeds(argv[1]);
        keys().gnupg().stopAgent();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
