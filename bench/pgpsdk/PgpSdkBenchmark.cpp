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
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "OutParam.h"
#include "engine/RnpHandles.h"
#include "pgpsdk/BatchDialogs.h"
#include "pgpsdk/KeyRing.h"
#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/SdkSettings.h"

namespace {

namespace fs = std::filesystem;
using bench::out;
using namespace pgpsdk::engine;

using SdkContext = HandleOwner<PGPContextRef, PGPFreeContext>;
using SdkKeySet = HandleOwner<PGPKeySetRef, PGPFreeKeySet>;
using SdkFilter = HandleOwner<PGPFilterRef, PGPFreeFilter>;
using SdkData = HandleOwner<void*, PGPFreeData>;
using SdkPassphrase = HandleOwner<char*, PGPFreeData>;

// Mail-like text: words of random letters, lines of about 70 characters.
std::string mailText(std::size_t size) {
    // The seed is fixed, so equal sizes give equal text and runs can be compared.
    std::mt19937 random(42);
    std::string text;
    text.reserve(size);
    while (text.size() < size) {
        // Gives lengths from 2 to 10, as the remainder runs from 0 to 8.
        const int length = 2 + static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
        // The break depends on the total size modulo 72, not on a counted line length. At 65 bytes
        // a line break follows, at 60 a space. A word can step over the window: from 62 bytes ten
        // letters lead to 72, whose remainder is 0, and the line goes on.
        text += (text.size() % 72 < 62) ? " " : "\r\n";
    }
    // The last word or separator may overshoot, so the text is cut to exactly size bytes, which
    // the throughput figures rely on.
    text.resize(size);
    return text;
}

// Takes a plain bool because both the SDK's and librnp's results are compared by the caller.
// Nothing in this program catches the exception, so a failed step ends the run instead of yielding
// a time for work that was not done.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// A folder of its own in the temporary directory, removed with all it holds.
class TemporaryFolder {
public:
    TemporaryFolder() {
        // mkdtemp replaces the six X in place, so m_path may be set only after the call.
        std::string pattern = (fs::temp_directory_path() / "pgpsdk-bench-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        m_path = pattern;
    }
    ~TemporaryFolder() {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The SDK (and its UI library, when asked for) initialised for as long as this lives: a fixture
// starts it once its key ring is made, and holds it before its handles so that it ends after them.
class SdkLibrary {
public:
    // PGPsdkInit comes first and the UI library second; the destructor goes the other way.
    explicit SdkLibrary(bool withUi) : m_withUi(withUi) {
        check(PGPsdkInit() == kPGPError_NoErr, "init");
        if (m_withUi && PGPsdkUILibInit() != kPGPError_NoErr) {
            // The destructor does not run when a constructor throws, so the SDK already started
            // has to be ended here.
            PGPsdkCleanup();
            throw std::runtime_error("UI init");
        }
    }
    ~SdkLibrary() {
        if (m_withUi) PGPsdkUILibCleanup();
        PGPsdkCleanup();
    }
    SdkLibrary(const SdkLibrary&) = delete;
    SdkLibrary& operator=(const SdkLibrary&) = delete;

private:
    bool m_withUi;
};

// librnp reading from the bytes and writing into memory; the caller adds the operation.
struct MemoryStreams {
    // The input is read in place (false means no copy), so bytes must outlive this object. The 0
    // sets no limit on the size of the output in memory.
    explicit MemoryStreams(const std::string& bytes) {
        check(rnp_input_from_memory(out(input), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false) ==
                  RNP_SUCCESS,
              "rnp input");
        check(rnp_output_to_memory(out(output), 0) == RNP_SUCCESS, "rnp output");
    }

    // The view points into the buffer owned by output and is valid only while this object lives.
    // Callers copy it or take its size before their MemoryStreams goes out of scope.
    std::string_view written() const {
        uint8_t* buffer = nullptr;
        size_t length = 0;
        check(rnp_output_memory_get_buf(output.get(), &buffer, &length, false) == RNP_SUCCESS, "rnp output buffer");
        return {reinterpret_cast<const char*>(buffer), length};
    }

    RnpInput input;
    RnpOutput output;
};

// A key ring folder with one unprotected key pair, so that no passphrase work is measured.
class Fixture {
public:
    // The order matters: the key pair is made in the folder, then the SDK is pointed at that
    // folder and started, then the rings are opened. Afterwards librnp loads the same files into a
    // context of its own, so both ways of encoding work with the same key.
    Fixture() {
        pgpsdk::KeyRing(m_folder.path())
            .generate(pgpsdk::KeyAlgorithm::Curve25519, "Bench <bench@example.org>", pgpsdk::Passphrase(""));
        pgpsdk::setKeyRingFolder(m_folder.path());
        // No UI library is needed, as the encode and decode calls measured here open no dialog.
        m_sdk.emplace(false);
        check(PGPNewContext(kPGPsdkAPIVersion, out(m_context)) == kPGPError_NoErr, "context");
        check(PGPOpenDefaultKeyRings(m_context.get(), kPGPOpenKeyRingFlags_Mutable, out(m_keys)) == kPGPError_NoErr,
              "rings");

        check(rnp_ffi_create(out(m_ffi), "GPG", "GPG") == RNP_SUCCESS, "ffi");
        for (const auto& [file, flags] : {std::pair{"pubring.gpg", RNP_LOAD_SAVE_PUBLIC_KEYS},
                                          std::pair{"secring.gpg", RNP_LOAD_SAVE_SECRET_KEYS}}) {
            RnpInput input;
            check(rnp_input_from_path(out(input), (m_folder.path() / file).c_str()) == RNP_SUCCESS, "ring file");
            check(rnp_load_keys(m_ffi.get(), "GPG", input.get(), flags) == RNP_SUCCESS, "load");
        }
        check(rnp_locate_key(m_ffi.get(), "userid", "Bench <bench@example.org>", out(m_key)) == RNP_SUCCESS, "key");
        // A search without a match also reports success, with a null handle.
        check(m_key != nullptr, "key");
    }

    // Encrypts to the whole key set, which holds just the one generated key, so the message has
    // one recipient as in bareEncode.
    std::string layerEncode(const std::string& text) {
        PGPContextRef c = m_context.get();
        SdkData output;
        PGPSize size = 0;
        check(PGPEncode(c, PGPOEncryptToKeySet(c, m_keys.get()), PGPOInputBuffer(c, text.data(), text.size()),
                        PGPOAllocatedOutputBuffer(c, out(output), 0x7fffffff, &size),
                        PGPOVersionString(c, "-- \nTAVIK version 0.01.2\n"), PGPOArmorOutput(c, 1),
                        PGPOLastOption(c)) == kPGPError_NoErr,
              "PGPEncode");
        // output was filled when the statement above ended. The copy into a string is part of the
        // measured time, and bareEncode makes the same copy, so it does not tilt the comparison.
        return std::string(static_cast<const char*>(output.get()), size);
    }

    // Returns only the size of the decoded text; the buffer itself is freed with output.
    // bareDecode makes no copy either.
    std::size_t layerDecode(const std::string& message) {
        PGPContextRef c = m_context.get();
        SdkData output;
        PGPSize size = 0;
        check(PGPDecode(c, PGPOInputBuffer(c, message.data(), message.size()),
                        PGPOAllocatedOutputBuffer(c, out(output), 0x7fffffff, &size), PGPOKeySetRef(c, m_keys.get()),
                        PGPOLastOption(c)) == kPGPError_NoErr,
              "PGPDecode");
        return size;
    }

    // Besides being measured itself, this makes the messages for both decode benchmarks.
    std::string bareEncode(const std::string& text) {
        MemoryStreams streams(text);
        // Declared after streams, so that the operation is destroyed before the input and output
        // it refers to.
        RnpOpEncrypt op;
        check(rnp_op_encrypt_create(out(op), m_ffi.get(), streams.input.get(), streams.output.get()) == RNP_SUCCESS,
              "rnp encrypt");
        check(rnp_op_encrypt_add_recipient(op.get(), m_key.get()) == RNP_SUCCESS, "rnp recipient");
        check(rnp_op_encrypt_set_armor(op.get(), true) == RNP_SUCCESS, "rnp armour");
        // These settings must stay equal to what the layer uses, or the difference between the two
        // encodes no longer shows the layer's cost.
        check(rnp_op_encrypt_set_compression(op.get(), "ZLIB", 6) == RNP_SUCCESS, "rnp compression");
        check(rnp_op_encrypt_execute(op.get()) == RNP_SUCCESS, "rnp encrypt");
        return std::string(streams.written());
    }

    std::size_t bareDecode(const std::string& message) {
        MemoryStreams streams(message);
        RnpOpVerify op;
        check(rnp_op_verify_create(out(op), m_ffi.get(), streams.input.get(), streams.output.get()) == RNP_SUCCESS,
              "rnp decrypt");
        check(rnp_op_verify_execute(op.get()) == RNP_SUCCESS, "rnp decrypt");
        return streams.written().size();
    }

private:
    // Members are destroyed from last to first: the key handle before its librnp context, the key
    // set and context before the SDK ends, and the folder last, when nothing uses its files any
    // more. Keep this order when adding a handle.
    TemporaryFolder m_folder;
    // Optional so that the SDK can start in the constructor's body, after the key ring is made,
    // while its place in the member order still makes it end after the handles.
    std::optional<SdkLibrary> m_sdk;
    SdkContext m_context;
    SdkKeySet m_keys;
    RnpFfi m_ffi;
    RnpKey m_key;
};

// Built on the first call and shared by the four encode and decode benchmarks, so the key is
// generated once. A run that selects none of them never builds it.
Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// A key ring like a user's: 305 correspondents' public keys, the user's own passphrase-protected
// key pair, and the recipient's; the batch dialogs answer with the passphrase.
class JobFixture {
public:
    // The correspondents come first because writeCorrespondents writes pubring.gpg anew; run
    // later, it would drop the public keys of the two pairs generated below. Together they make
    // 305 + 2 = 307 keys.
    JobFixture() {
        writeCorrespondents();
        pgpsdk::KeyRing ring(m_folder.path());
        ring.generate(pgpsdk::KeyAlgorithm::Curve25519, "Alice <alice@example.org>", pgpsdk::Passphrase(kPassphrase));
        // Bob's key only receives, so it needs no passphrase; Alice's is the one that the signing
        // dialog has to unlock.
        ring.generate(pgpsdk::KeyAlgorithm::Curve25519, "Bob <bob@example.org>", pgpsdk::Passphrase(""));
        // The job goes through both dialogs, so the UI library is started as well.
        m_sdk.emplace(true);
        check(PGPNewContext(kPGPsdkAPIVersion, out(m_context)) == kPGPError_NoErr, "context");
        pgpsdk::GivenAnswers answers;
        // Must be the passphrase that Alice's key was generated with, since the signing dialog is
        // asked to verify it.
        answers.passphrase = pgpsdk::Passphrase(kPassphrase);
        m_dialogs = std::make_shared<pgpsdk::BatchDialogs>(std::move(answers));
    }

    // The SDK calls of one "Sign And Encrypt" job, in the plug-in's order; the output's size.
    std::size_t signAndEncrypt(const std::string& text) {
        // Set on each run and not once in the constructor, because Fixture points the same setting
        // at its own folder when it is built, which may happen between two jobs.
        pgpsdk::setKeyRingFolder(m_folder.path());
        pgpsdk::setDialogProvider(m_dialogs);
        const PGPContextRef c = m_context.get();
        // Each search opens the key rings anew, so one job pays for two openings of the 307 keys.
        const SdkKeySet recipients = findKeys("bob@example.org");
        const SdkKeySet signers = findKeys("alice@example.org");
        SdkKeySet chosen;
        // Receives the state of the dialog's checkbox; the job does not read it.
        PGPUInt32 box = 0;
        // The checkbox options form a list within the list, and each list needs its own
        // PGPOLastOption. chosen is filled only when this statement ends, so the encode has to be
        // a later one.
        check(PGPRecipientDialog(c, recipients.get(), 1, out(chosen), PGPOUIParentWindowHandle(c, nullptr),
                                 PGPOUIDialogOptions(c, PGPOUICheckbox(c, 1, "PGP/MIME_RFC2015", "", 1, &box),
                                                     PGPOLastOption(c)),
                                 PGPOLastOption(c)) == kPGPError_NoErr,
              "recipient dialog");
        // A plain reference that is not freed here. signers, the set it was chosen from, stays
        // alive until the function returns, past the encode that uses the key.
        PGPKeyRef signer = nullptr;
        SdkPassphrase passphrase;
        check(PGPSigningPassphraseDialog(c, signers.get(), &signer, PGPOUIOutputPassphrase(c, out(passphrase)),
                                         PGPOUIParentWindowHandle(c, nullptr), PGPOUIVerifyPassphrase(c, 1),
                                         PGPOLastOption(c)) == kPGPError_NoErr,
              "signing dialog");
        SdkData output;
        PGPSize size = 0;
        // Encrypts to the keys chosen in the first dialog and signs with the key and passphrase
        // from the second. The passphrase belongs to the inner list of PGPOSignWithKey, which ends
        // with its own PGPOLastOption.
        check(PGPEncode(c, PGPOInputBuffer(c, text.data(), text.size()),
                        PGPOAllocatedOutputBuffer(c, out(output), 0x7fffffff, &size),
                        PGPOVersionString(c, "-- \nTAVIK version 0.01.2\n"), PGPOEncryptToKeySet(c, chosen.get()),
                        PGPOSignWithKey(c, signer, PGPOPassphrase(c, passphrase.get()), PGPOLastOption(c)),
                        PGPOArmorOutput(c, 1), PGPOLastOption(c)) == kPGPError_NoErr,
              "PGPEncode");
        return size;
    }

private:
    static constexpr char kPassphrase[] = "bench passphrase";

    // The 305 correspondents' public keys, made with librnp alone, as the folder's pubring.gpg.
    void writeCorrespondents() {
        // A context for this function alone: the secret halves of the generated keys vanish with
        // it, as only public keys are saved below.
        RnpFfi ffi;
        check(rnp_ffi_create(out(ffi), "GPG", "GPG") == RNP_SUCCESS, "ffi");
        for (int i = 0; i < 305; ++i) {
            const std::string userId = "Correspondent " + std::to_string(i) + " <c" + std::to_string(i) + "@example.org>";
            // Frees the handle on each pass; the generated key itself stays in ffi until the save.
            RnpKey key;
            check(rnp_generate_key_25519(ffi.get(), userId.c_str(), nullptr, out(key)) == RNP_SUCCESS, "generate");
        }
        // Closed on return, before the constructor opens a KeyRing on the same folder.
        RnpOutput output;
        check(rnp_output_to_path(out(output), (m_folder.path() / "pubring.gpg").c_str()) == RNP_SUCCESS, "pubring");
        check(rnp_save_keys(ffi.get(), "GPG", output.get(), RNP_LOAD_SAVE_PUBLIC_KEYS) == RNP_SUCCESS, "save");
    }

    // Opens the default rings and narrows them to the keys whose user ID has exactly this address.
    // The full set and the filter are freed on return; only the filtered set passes to the caller.
    SdkKeySet findKeys(const char* email) {
        SdkKeySet rings;
        check(PGPOpenDefaultKeyRings(m_context.get(), kPGPOpenKeyRingFlags_Mutable, out(rings)) == kPGPError_NoErr,
              "rings");
        SdkFilter filter;
        check(PGPNewUserIDEmailFilter(m_context.get(), email, kPGPMatchEqual, out(filter)) == kPGPError_NoErr, "filter");
        SdkKeySet found;
        check(PGPFilterKeySet(rings.get(), filter.get(), out(found)) == kPGPError_NoErr, "filtered");
        return found;
    }

    // The same rule as in Fixture: the context goes before the SDK ends, and the folder is removed
    // last.
    TemporaryFolder m_folder;
    std::optional<SdkLibrary> m_sdk;
    SdkContext m_context;
    std::shared_ptr<pgpsdk::BatchDialogs> m_dialogs;
};

// Built on first use, so the 305 keys are generated only in runs that include the job benchmark.
JobFixture& jobFixture() {
    static JobFixture shared;
    return shared;
}

void LayerEncode(benchmark::State& state) {
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().layerEncode(text));
    // Counts the bytes of plain text, not of the armoured message, so the rates of all benchmarks
    // here refer to the same quantity.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BareEncode(benchmark::State& state) {
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().bareEncode(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void LayerDecode(benchmark::State& state) {
    // Made before the loop, so encoding is not timed. The bare encode is used here too, so that
    // both decoders read messages of the same make.
    const std::string message = fixture().bareEncode(mailText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().layerDecode(message));
    // range(0) is the size of the plain text; the compressed and armoured message has another
    // size.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BareDecode(benchmark::State& state) {
    const std::string message = fixture().bareEncode(mailText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(fixture().bareDecode(message));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Times the whole job including ring opening and dialogs, not the encode alone.
void SignAndEncryptJob(benchmark::State& state) {
    const std::string text = mailText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(jobFixture().signAndEncrypt(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// 1 << 20 is 1,048,576 bytes, so 16 * kOneMiB is 16,777,216.
constexpr int64_t kOneMiB = 1 << 20;

BENCHMARK(LayerEncode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BareEncode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerDecode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDecode)->Arg(kOneMiB)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);
// With 1024 bytes the time is nearly all fixed cost, such as opening rings and unlocking the key;
// against the 16 MiB run it shows what grows with the text.
BENCHMARK(SignAndEncryptJob)->Arg(1024)->Arg(16 * kOneMiB)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
