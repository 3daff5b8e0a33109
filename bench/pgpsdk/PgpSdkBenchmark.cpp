// Encode and decode of 1 and 16 MiB through the SDK layer (PGPEncode/PGPDecode with the
// options the plug-in passes) and through bare librnp calls with the same settings (armour,
// ZLIB level 6, one Curve25519 recipient), so that the layer's own cost shows as the difference.
// And a whole sign-and-encrypt job as the plug-in runs it (key rings opened for the recipients
// and the signer, both dialogs, the passphrase checked, the encode) on a key ring of 307 keys.
#include <benchmark/benchmark.h>
#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

namespace {

namespace fs = std::filesystem;

// Mail-like text: words of random letters, lines of about 70 characters.
std::string mailText(std::size_t size) {
    // The fixed seed gives each run and both sides of a comparison the same text.
    std::mt19937 random(42);
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        const int length = 2 + static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
        // The column is taken from the whole text's length, not from the last line break. At 60
        // bytes a space follows; at 65 a line break. Lines therefore vary: after a break at 62 the
        // length is 64, a two-letter word makes it 66, and the next break comes at once.
        text += (text.size() % 72 < 62) ? " " : "\r\n";
    }
    // The last word can run past size; the cut makes the length exact, which the throughput
    // figures rely on.
    text.resize(size);
    return text;
}

// Calls with effects are passed as ok, so this has to run in each build; an assert would drop them
// under NDEBUG.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// A key ring folder with one unprotected key pair, so that no passphrase work is measured.
class Fixture {
public:
    // The order matters: the key pair must be on disk before the SDK opens its key rings and
    // before librnp loads the same files.
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "pgpsdk-bench-XXXXXX").string();
        // mkdtemp replaces the X's inside pattern, which afterwards holds the folder's real name.
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        m_folder = pattern;
        pgpsdk::KeyRing(m_folder).generate(pgpsdk::KeyAlgorithm::Curve25519, "Bench <bench@example.org>",
                                           pgpsdk::Passphrase(""));
        // PGPOpenDefaultKeyRings is given no path, so the folder has to be set before it is
        // called.
        pgpsdk::setKeyRingFolder(m_folder);
        check(PGPsdkInit() == kPGPError_NoErr, "init");
        check(PGPNewContext(kPGPsdkAPIVersion, &m_context) == kPGPError_NoErr, "context");
        check(PGPOpenDefaultKeyRings(m_context, kPGPOpenKeyRingFlags_Mutable, &m_keys) == kPGPError_NoErr, "rings");

        // A second, separate load of the same key for the bare calls. Since both sides hold one
        // key pair, a message from bareEncode can be read by layerDecode.
        check(rnp_ffi_create(&m_ffi, "GPG", "GPG") == RNP_SUCCESS, "ffi");
        for (const auto& [file, flags] : {std::pair{"pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS},
                                          std::pair{"secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS}}) {
            rnp_input_t input = nullptr;
            check(rnp_input_from_path(&input, (m_folder / file).c_str()) == RNP_SUCCESS, "ring file");
            check(rnp_load_keys(m_ffi, "GPG", input, flags) == RNP_SUCCESS, "load");
            rnp_input_destroy(input);
        }
        // The user ID is given in full, as it was generated. A missing key is reported as success
        // with a null handle, hence the second test.
        check(rnp_locate_key(m_ffi, "userid", "Bench <bench@example.org>", &m_key) == RNP_SUCCESS && m_key, "key");
    }
    // Releases in the order of dependence: the key handle before its ffi, the key set before its
    // context, the context before the SDK. The folder goes last.
    ~Fixture() {
        rnp_key_handle_destroy(m_key);
        rnp_ffi_destroy(m_ffi);
        PGPFreeKeySet(m_keys);
        PGPFreeContext(m_context);
        PGPsdkCleanup();
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // program from within a destructor.
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    std::string layerEncode(const std::string& text) {
        void* out = nullptr;
        PGPSize size = 0;
        // m_keys holds the one generated key, so the message has a single recipient.
        // PGPOLastOption ends the variable argument list and must stay last.
        check(PGPEncode(m_context, PGPOEncryptToKeySet(m_context, m_keys), PGPOInputBuffer(m_context, text.data(), text.size()),
                        PGPOAllocatedOutputBuffer(m_context, &out, 0x7fffffff, &size),
                        PGPOVersionString(m_context, "-- \nTAVIK version 0.01.2\n"), PGPOArmorOutput(m_context, 1),
                        PGPOLastOption(m_context)) == kPGPError_NoErr,
              "PGPEncode");
        // The SDK allocates out, so the bytes are copied before PGPFreeData releases them.
        // bareEncode makes a like copy, which keeps the two comparable.
        std::string result(static_cast<char*>(out), size);
        PGPFreeData(out);
        return result;
    }

    // Answers the plain text's size and frees the text without copying it, as bareDecode does, so
    // that neither side pays for a copy.
    std::size_t layerDecode(const std::string& message) {
        void* out = nullptr;
        PGPSize size = 0;
        check(PGPDecode(m_context, PGPOInputBuffer(m_context, message.data(), message.size()),
                        PGPOAllocatedOutputBuffer(m_context, &out, 0x7fffffff, &size), PGPOKeySetRef(m_context, m_keys),
                        PGPOLastOption(m_context)) == kPGPError_NoErr,
              "PGPDecode");
        PGPFreeData(out);
        return size;
    }

    std::string bareEncode(const std::string& text) {
        rnp_input_t input = nullptr;
        rnp_output_t output = nullptr;
        rnp_op_encrypt_t op = nullptr;
        // The false leaves the text uncopied, so it must live until the operation is destroyed.
        rnp_input_from_memory(&input, reinterpret_cast<const uint8_t*>(text.data()), text.size(), false);
        rnp_output_to_memory(&output, 0);
        rnp_op_encrypt_create(&op, m_ffi, input, output);
        rnp_op_encrypt_add_recipient(op, m_key);
        rnp_op_encrypt_set_armor(op, true);
        rnp_op_encrypt_set_compression(op, "ZLIB", 6);
        check(rnp_op_encrypt_execute(op) == RNP_SUCCESS, "rnp encrypt");
        uint8_t* buffer = nullptr;
        size_t length = 0;
        // The false hands out the output's own memory. It belongs to output, so result is built
        // from it before output is destroyed.
        rnp_output_memory_get_buf(output, &buffer, &length, false);
        std::string result(reinterpret_cast<char*>(buffer), length);
        rnp_op_encrypt_destroy(op);
        rnp_output_destroy(output);
        rnp_input_destroy(input);
        return result;
    }

    std::size_t bareDecode(const std::string& message) {
        rnp_input_t input = nullptr;
        rnp_output_t output = nullptr;
        rnp_op_verify_t op = nullptr;
        rnp_input_from_memory(&input, reinterpret_cast<const uint8_t*>(message.data()), message.size(), false);
        rnp_output_to_memory(&output, 0);
        // The key has no passphrase, so m_ffi needs no passphrase provider for the decryption.
        rnp_op_verify_create(&op, m_ffi, input, output);
        check(rnp_op_verify_execute(op) == RNP_SUCCESS, "rnp decrypt");
        uint8_t* buffer = nullptr;
        size_t length = 0;
        rnp_output_memory_get_buf(output, &buffer, &length, false);
        rnp_op_verify_destroy(op);
        rnp_output_destroy(output);
        rnp_input_destroy(input);
        return length;
    }

private:
    fs::path m_folder;
    PGPContextRef m_context = nullptr;
    PGPKeySetRef m_keys = nullptr;
    rnp_ffi_t m_ffi = nullptr;
    // Found in m_ffi and of no use without it, so it is destroyed first.
    rnp_key_handle_t m_key = nullptr;
};

// Built at the first call and shared by the encode and decode benchmarks, so the key pair is
// generated once per process. It is destroyed when the program exits.
Fixture& fixture() {
    static Fixture shared;
    return shared;
}

fs::path temporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "pgpsdk-bench-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    return pattern;
}

// A key ring like a user's: 305 correspondents' public keys, the user's own passphrase-protected
// key pair, and the recipient's; the batch dialogs answer with the passphrase.
class JobFixture {
public:
    // The keys come from two sources: 305 made with librnp here and two made by KeyRing further
    // down, 307 together.
    JobFixture() : m_folder(temporaryFolder()) {
        rnp_ffi_t ffi = nullptr;
        check(rnp_ffi_create(&ffi, "GPG", "GPG") == RNP_SUCCESS, "ffi");
        for (int i = 0; i < 305; ++i) {
            const std::string userId = "Correspondent " + std::to_string(i) + " <c" + std::to_string(i) + "@example.org>";
            rnp_key_handle_t key = nullptr;
            check(rnp_generate_key_25519(ffi, userId.c_str(), nullptr, &key) == RNP_SUCCESS, "generate");
            // This drops the handle alone; the key itself stays in ffi until it is saved.
            rnp_key_handle_destroy(key);
        }
        rnp_output_t output = nullptr;
        check(rnp_output_to_path(&output, (m_folder / "pubring.gpg").c_str()) == RNP_SUCCESS, "pubring");
        // With this flag the correspondents' secret halves are left out, so the ring looks like
        // one of keys received from others.
        check(rnp_save_keys(ffi, "GPG", output, RNP_LOAD_SAVE_PUBLIC_KEYS) == RNP_SUCCESS, "save");
        // Closes the file, which has to be complete before KeyRing works on the same folder.
        rnp_output_destroy(output);
        rnp_ffi_destroy(ffi);
        pgpsdk::KeyRing ring(m_folder);
        // Alice signs, so her key is protected and each job includes the work of unlocking it. Bob
        // is only encrypted to, and his secret key is never used.
        ring.generate(pgpsdk::KeyAlgorithm::Curve25519, "Alice <alice@example.org>", pgpsdk::Passphrase(kPassphrase));
        ring.generate(pgpsdk::KeyAlgorithm::Curve25519, "Bob <bob@example.org>", pgpsdk::Passphrase(""));
        // Paired with the two cleanup calls in the destructor, which run in reverse order after
        // the context is freed.
        check(PGPsdkInit() == kPGPError_NoErr && PGPsdkUILibInit() == kPGPError_NoErr, "init");
        check(PGPNewContext(kPGPsdkAPIVersion, &m_context) == kPGPError_NoErr, "context");
        pgpsdk::GivenAnswers answers;
        answers.passphrase = pgpsdk::Passphrase(kPassphrase);
        m_dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(answers));
    }
    ~JobFixture() {
        PGPFreeContext(m_context);
        PGPsdkUILibCleanup();
        PGPsdkCleanup();
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    // The SDK calls of one "Sign And Encrypt" job, in the plug-in's order; the output's size.
    std::size_t signAndEncrypt(const std::string& text) {
        // Folder and dialogs are set for each job rather than once, because Fixture can live in
        // the same process and sets the folder to its own.
        pgpsdk::setKeyRingFolder(m_folder);
        pgpsdk::setDialogProvider(m_dialogs);
        const PGPContextRef c = m_context;
        // Each lookup opens the key rings anew, so one job opens them twice, and that cost is part
        // of what is measured.
        PGPKeySetRef recipients = findKeys("bob@example.org");
        PGPKeySetRef signers = findKeys("alice@example.org");
        PGPKeySetRef chosen = nullptr;
        PGPUInt32 box = 0;
        // No window appears: m_dialogs answers in the user's place. chosen comes back as a key set
        // of its own that has to be freed, and box receives the state of the checkbox.
        check(PGPRecipientDialog(c, recipients, 1, &chosen, PGPOUIParentWindowHandle(c, nullptr),
                                 PGPOUIDialogOptions(c, PGPOUICheckbox(c, 1, "PGP/MIME_RFC2015", "", 1, &box),
                                                     PGPOLastOption(c)),
                                 PGPOLastOption(c)) == kPGPError_NoErr,
              "recipient dialog");
        PGPKeyRef signer = nullptr;
        char* passphrase = nullptr;
        // The given passphrase is checked against the key here, before the encode uses it. The
        // dialog allocates passphrase, to be released with PGPFreeData. signer is not freed by
        // itself; signers, from which it was picked, is kept until the encode is done.
        check(PGPSigningPassphraseDialog(c, signers, &signer, PGPOUIOutputPassphrase(c, &passphrase),
                                         PGPOUIParentWindowHandle(c, nullptr), PGPOUIVerifyPassphrase(c, 1),
                                         PGPOLastOption(c)) == kPGPError_NoErr,
              "signing dialog");
        void* out = nullptr;
        PGPSize size = 0;
        // PGPOSignWithKey takes an option list of its own, so there are two PGPOLastOption calls:
        // the inner one ends the signing options, the outer one the encode's.
        check(PGPEncode(c, PGPOInputBuffer(c, text.data(), text.size()),
                        PGPOAllocatedOutputBuffer(c, &out, 0x7fffffff, &size),
                        PGPOVersionString(c, "-- \nTAVIK version 0.01.2\n"), PGPOEncryptToKeySet(c, chosen),
                        PGPOSignWithKey(c, signer, PGPOPassphrase(c, passphrase), PGPOLastOption(c)),
                        PGPOArmorOutput(c, 1), PGPOLastOption(c)) == kPGPError_NoErr,
              "PGPEncode");
        // Nothing is released before the encode returns, since it still uses the passphrase, the
        // signer and the recipients.
        PGPFreeData(out);
        PGPFreeData(passphrase);
        PGPFreeKeySet(chosen);
        PGPFreeKeySet(signers);
        PGPFreeKeySet(recipients);
        return size;
    }

private:
    static constexpr char kPassphrase[] = "bench passphrase";

    // The result outlives both the filter and the rings it was drawn from, which are freed here.
    // The caller must free it.
    PGPKeySetRef findKeys(const char* email) {
        PGPKeySetRef rings = nullptr;
        check(PGPOpenDefaultKeyRings(m_context, kPGPOpenKeyRingFlags_Mutable, &rings) == kPGPError_NoErr, "rings");
        PGPFilterRef filter = nullptr;
        check(PGPNewUserIDEmailFilter(m_context, email, kPGPMatchEqual, &filter) == kPGPError_NoErr, "filter");
        PGPKeySetRef found = nullptr;
        check(PGPFilterKeySet(rings, filter, &found) == kPGPError_NoErr, "filtered");
        PGPFreeFilter(filter);
        PGPFreeKeySet(rings);
        return found;
    }

    fs::path m_folder;
    PGPContextRef m_context = nullptr;
    std::shared_ptr<pgpsdk::BatchDialogs> m_dialogs;
};

JobFixture& jobFixture() {
    static JobFixture shared;
    return shared;
}

void LayerEncode(benchmark::State& state) {
    // Made before the loop, so that generating the text is not timed.
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().layerEncode(text));
    // range(0) is the text's length in bytes, so the rate refers to plain text and not to the
    // larger armoured message.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BareEncode(benchmark::State& state) {
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().bareEncode(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void LayerDecode(benchmark::State& state) {
    // Both decode benchmarks read messages made by bareEncode, so a difference between them comes
    // from decoding and not from the way the message was written.
    const std::string message = fixture().bareEncode(mailText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().layerDecode(message));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BareDecode(benchmark::State& state) {
    const std::string message = fixture().bareEncode(mailText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().bareDecode(message));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void SignAndEncryptJob(benchmark::State& state) {
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(jobFixture().signAndEncrypt(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// 1 << 20 is 1048576, and 16 times that is 16777216 bytes.
constexpr int64_t kOneMiB = 1 << 20;

BENCHMARK(LayerEncode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BareEncode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerDecode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDecode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
// The 1024 is in bytes. With so little text the time is mostly that of key rings, dialogs and key
// operations, while at 16 MiB the work on the text itself adds to it.
BENCHMARK(SignAndEncryptJob)->Arg(1024)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
