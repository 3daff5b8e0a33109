// The seeds of the decoding fuzz targets.
#include "FuzzSeeds.h"

#include <stdexcept>

#include "GnupgHome.h"
#include "PgpMimeLayout.h"
#include "SdkDecodeCheck.h"
#include "TestKeys.h"

namespace {

using namespace reading::test;
using testsupport::TestKeys;

// The same kind of key that FuzzKeyRing copies, so that what is encrypted to alice here can be
// opened with the secret key the targets hold.
const TestKeys& keys() {
    return TestKeys::of(testsupport::KeyKind::Curve25519);
}

// Output counts only with exit code 0. Any other code throws with gpg's messages, so a half-made
// message does not become a seed.
std::string gpg(const std::vector<std::string>& args, const std::string& input) {
    const auto run = keys().gnupg().gpg(args, input);
    if (run.exitCode != 0) throw std::runtime_error("gpg failed: " + run.messages);
    return run.output;
}

// The given arguments go last because they end in the command, and gpg wants its options before
// that. Without the trust model, gpg would stop over a recipient key whose validity is not
// established.
std::vector<std::string> encryptsToAlice(std::vector<std::string> more) {
    std::vector<std::string> args = {"--trust-model", "always", "-r", keys().person("alice").fingerprint};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Wraps arguments as encryptsToAlice does, so the two nest: bob's passphrase and key come first,
// then alice as recipient, then the commands.
std::vector<std::string> bobSigns(std::vector<std::string> more) {
    const auto& bob = keys().person("bob");
    std::vector<std::string> args = {"--passphrase", bob.passphrase, "-u", bob.fingerprint};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

}  // namespace

std::vector<FuzzSeed> MakeFuzzSeeds() {
    const std::string text = "Hello Alice,\r\nthe plan stands.\r\n";
    const std::string entity(kDetachedSignedData);
    const std::string encrypted = gpg(encryptsToAlice({"--armor", "--encrypt"}), text);
    const std::string signedEncrypted = gpg(bobSigns(encryptsToAlice({"--armor", "--sign", "--encrypt"})), text);
    // The least passphrase hash count keeps a decode of it fast.
    const std::string symmetric =
        gpg({"--armor", "--s2k-count", "65536", "--passphrase", keys().person("alice").passphrase, "--symmetric"}, text);
    const std::string clearSigned = gpg(bobSigns({"--clearsign"}), text);
    // The signature covers exactly the bytes of entity, and SignedEntity gets the same string
    // below. A change to one without the other, even of a line end, would give a seed whose
    // signature is bad.
    const std::string detached = gpg(bobSigns({"--armor", "--detach-sign"}), entity);
    const std::string publicKey = gpg({"--armor", "--export", keys().person("bob").fingerprint}, "");
    const std::string signedMail = MailOf(SignedEntity(entity, detached));
    // Each decode_fuzzer input has one byte ahead of gpg's output: 0 before the encrypted and the
    // binary signed messages, 1 before the clear-signed text and the key block, 2 before the
    // detached signature. It is added as a char, since a "\0" literal would count as an empty
    // string and add nothing.
    return {
        {"inline_fuzzer", "encrypted", "Hi,\r\n\r\n" + encrypted},
        {"inline_fuzzer", "signed-encrypted", signedEncrypted},
        {"inline_fuzzer", "two-blocks", encrypted + "\r\n> quoted\r\n" + symmetric},
        {"inline_fuzzer", "clear-signed", clearSigned},
        {"inline_fuzzer", "key-then-message", publicKey + signedEncrypted},
        {"decode_fuzzer", "encrypted", '\0' + encrypted},
        {"decode_fuzzer", "signed-encrypted", '\0' + signedEncrypted},
        {"decode_fuzzer", "symmetric", '\0' + symmetric},
        {"decode_fuzzer", "binary-encrypted", '\0' + gpg(encryptsToAlice({"--encrypt"}), text)},
        {"decode_fuzzer", "binary-signed", '\0' + gpg(bobSigns({"--sign"}), text)},
        {"decode_fuzzer", "clear-signed", '\1' + clearSigned},
        {"decode_fuzzer", "public-key", '\1' + publicKey},
        {"decode_fuzzer", "detached", '\2' + detached},
        {"decrypt_mime_fuzzer", "signed", signedMail},
        {"decrypt_mime_fuzzer", "encrypted", MailOf(EncryptedEntity(signedEncrypted))},
        {"decrypt_mime_fuzzer", "encrypted-signed",
         MailOf(EncryptedEntity(gpg(encryptsToAlice({"--armor", "--encrypt"}), SignedEntity(entity, detached))))},
        {"decrypt_mime_fuzzer", "mixed-forwarded",
         MailOf(MixedEntity({TextEntity("See below.\r\n"), ForwardedEntity(signedMail)}))},
    };
}

void WriteFuzzSeeds(const std::vector<FuzzSeed>& seeds, const std::filesystem::path& folder) {
    for (const FuzzSeed& seed : seeds) {
        // Names repeat between targets, "encrypted" for one, and the folder per target keeps them
        // apart. Within a target a name has to be unique, as two equal ones would share a path. A
        // folder that already exists is no error.
        std::filesystem::create_directories(folder / seed.target);
        testsupport::writeFile(folder / seed.target / seed.name, seed.input);
    }
}
