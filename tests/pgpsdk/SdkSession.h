// The SDK as the plug-in uses it, for tests: library life, one context on a key ring folder,
// scripted dialogs, and encode/decode helpers whose event handler behaves like the plug-in's
// decrypt listener (the passphrase dialogs, then PGPAddJobOptions).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pgpsdk/PGPsdk.h"
#include "pgpsdk/PGPsdkUI.h"
#include "pgpsdk/ScriptedDialogs.h"

namespace pgpsdk::test {

struct KeySetDeleter {
    void operator()(PGPKeySet* set) const noexcept { PGPFreeKeySet(set); }
};
using KeySetPtr = std::unique_ptr<PGPKeySet, KeySetDeleter>;

struct Encoded {
    PGPError error = kPGPError_NoErr;
    std::string text;
};

struct PassphraseEvent {
    bool conventional = false;
    PGPUInt32 keys = 0;        // in the event's key set
};

struct SignatureSeen {
    PGPEventSignatureData record{};
    std::string signer;        // user ID, or the key ID text when the key is missing
    bool implicitTrust = false;
    bool canSign = false;
};

struct Decoded {
    PGPError error = kPGPError_NoErr;
    std::optional<std::string> output;   // null: no output buffer came back
    std::vector<PassphraseEvent> passphraseEvents;
    std::vector<SignatureSeen> signatures;
};

class SdkSession final {
public:
    explicit SdkSession(const std::filesystem::path& folder);
    ~SdkSession();
    SdkSession(const SdkSession&) = delete;
    SdkSession& operator=(const SdkSession&) = delete;

    PGPContextRef context() const noexcept { return m_context; }
    ScriptedDialogs& dialogs() noexcept { return *m_dialogs; }
    // Installs new dialogs with empty queues and an empty record.
    ScriptedDialogs& freshDialogs();
    void answerPassphrases(const std::vector<std::string>& answers);

    KeySetPtr openKeyRings(PGPError* error = nullptr);
    // The recipient dialog (of whichever provider is installed) over the keys of these
    // addresses, as the plug-in's recipient choice runs it; its result and how many it chose.
    struct Chosen {
        PGPError error = kPGPError_NoErr;
        PGPUInt32 keys = 0;
    };
    Chosen chooseRecipients(const std::vector<std::string>& emails);
    // The keys whose user ID e-mail is one of emails (the plug-in's FindKeys).
    KeySetPtr findKeys(const std::vector<std::string>& emails);
    PGPKeyRef firstKey(PGPKeySetRef set);

    Encoded encrypt(const std::string& text, PGPKeySetRef recipients, const char* version = nullptr);
    Encoded sign(const std::string& text, PGPKeyRef key, const std::string& passphrase, bool detached, bool clear);
    Encoded signAndEncrypt(const std::string& text, PGPKeySetRef recipients, PGPKeyRef key, const std::string& passphrase);

    enum class Output { Buffer, Discard };
    // cancelWith: the handler answers the passphrase event with this error instead of asking.
    Decoded decode(const std::string& input, Output output = Output::Buffer,
                   std::optional<PGPError> cancelWith = std::nullopt);
    Decoded verifyDetached(const std::string& data, const std::string& signature);

private:
    Encoded encodeWith(PGPOptionListRef options);

    PGPContextRef m_context = nullptr;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    KeySetPtr m_rings;
};

}  // namespace pgpsdk::test
