// The test session over the SDK.
#include "SdkSession.h"

#include <cstring>
#include <stdexcept>

#include "pgpsdk/SdkSettings.h"

namespace pgpsdk::test {
namespace {

// Passed to handleEvent as its user value. It points into the Decoded on the stack of decode or
// verifyDetached, so it is good only while their PGPDecode call runs.
struct Listener {
    Decoded* decoded = nullptr;
    std::optional<PGPError> cancelWith;
};

// Returns the signer's primary user ID and fills the trust and signing flags in seen. Without a
// key for the signature it returns the full key ID as text and leaves those flags at their
// defaults.
std::string signerOf(const PGPEventSignatureData& record, SignatureSeen& seen) {
    if (record.signingKey == nullptr) {
        char id[128] = {};
        PGPGetKeyIDString(&record.signingKeyID, kPGPKeyIDString_Full, id);
        return id;
    }
    // Asks twice: the call with no buffer gives the length, the second one fills the name. For a
    // length of 25 the buffer gets 26 bytes, one spare for a terminator, and resize cuts it back
    // to the length reported.
    PGPSize size = 0;
    PGPGetPrimaryUserIDNameBuffer(record.signingKey, 0, nullptr, &size);
    std::string name(size + 1, '\0');
    PGPGetPrimaryUserIDNameBuffer(record.signingKey, name.size(), name.data(), &size);
    name.resize(size);
    PGPBoolean value = 0;
    PGPGetKeyBoolean(record.signingKey, kPGPKeyPropIsAxiomatic, &value);
    seen.implicitTrust = value != 0;
    PGPGetKeyBoolean(record.signingKey, kPGPKeyPropCanSign, &value);
    seen.canSign = value != 0;
    return name;
}

// Answers a passphrase event in the middle of a decode: records it, gets a passphrase from the
// scripted dialogs, and hands it to the running job through PGPAddJobOptions. The value returned
// goes back to the SDK as the handler's result.
PGPError askPassphrase(PGPContextRef context, PGPEvent* event, Listener& listener) {
    const PGPEventPassphraseData& data = event->data.passphraseData;
    PassphraseEvent seen;
    seen.conventional = data.fConventional != 0;
    // A null key set is not counted, so keys keeps its default for such an event.
    if (data.keyset != nullptr) PGPCountKeys(data.keyset, &seen.keys);
    listener.decoded->passphraseEvents.push_back(seen);
    // Comes after the event is recorded and before a dialog opens, so a cancelled decode still
    // shows what was asked but uses up no queued passphrase.
    if (listener.cancelWith) return *listener.cancelWith;

    char* passphrase = nullptr;
    PGPKeyRef unused = nullptr;
    const PGPError shown =
        data.fConventional
            ? PGPConventionalDecryptionPassphraseDialog(context, PGPOUIOutputPassphrase(context, &passphrase),
                                                        PGPOUIParentWindowHandle(context, nullptr),
                                                        PGPOUIVerifyPassphrase(context, 1), PGPOLastOption(context))
            : PGPDecryptionPassphraseDialog(context, data.keyset, 0, nullptr, &unused,
                                            PGPOUIOutputPassphrase(context, &passphrase),
                                            PGPOUIParentWindowHandle(context, nullptr),
                                            PGPOUIVerifyPassphrase(context, 1), PGPOLastOption(context));
    // Whatever made the dialog fail, a wrong passphrase included, reaches the decode as a user
    // abort.
    if (shown != kPGPError_NoErr) return kPGPError_UserAbort;
    const PGPError added = PGPAddJobOptions(event->job, PGPOPassphraseBuffer(context, passphrase, std::strlen(passphrase)),
                                            PGPOLastOption(context));
    // Freed only after PGPAddJobOptions has returned, since the option is built from this buffer,
    // and before the result is looked at, so it is released on failure as well.
    PGPFreeData(passphrase);
    return added == kPGPError_NoErr ? kPGPError_NoErr : kPGPError_UserAbort;
}

PGPError handleEvent(PGPContextRef context, PGPEvent* event, PGPUserValue user) {
    Listener& listener = *static_cast<Listener*>(user);
    if (event->type == kPGPEvent_PassphraseEvent) return askPassphrase(context, event, listener);
    if (event->type == kPGPEvent_SignatureEvent) {
        SignatureSeen seen;
        seen.record = event->data.signatureData;
        // The name is looked up now, while decode still holds the key rings; they are released
        // when it returns, so later code should use signer rather than the key reference in
        // record.
        seen.signer = signerOf(seen.record, seen);
        listener.decoded->signatures.push_back(seen);
    }
    // Other event types are let through, so the job goes on.
    return kPGPError_NoErr;
}

}  // namespace

SdkSession::SdkSession(const std::filesystem::path& folder) : m_dialogs(std::make_shared<ScriptedDialogs>()) {
    if (PGPsdkInit() != kPGPError_NoErr || PGPsdkUILibInit() != kPGPError_NoErr) throw std::runtime_error("SDK init");
    if (PGPNewContext(kPGPsdkAPIVersion, &m_context) != kPGPError_NoErr) throw std::runtime_error("SDK context");
    // Folder and dialog provider are set by free functions that take no context, so they are not
    // tied to this session: a session made later replaces both.
    setKeyRingFolder(folder);
    setDialogProvider(m_dialogs);
}

SdkSession::~SdkSession() {
    // Key rings go before the context they were opened with, and the context before the libraries,
    // the reverse of the constructor's order. The members' own destructors would run only after
    // this body, too late for m_rings.
    m_rings.reset();
    setDialogProvider(nullptr);
    PGPFreeContext(m_context);
    PGPsdkUILibCleanup();
    PGPsdkCleanup();
}

// Installs a new provider with empty queues and an empty record, so answers left over from an
// earlier dialog cannot be used by the next one. Answers have to be queued after this call, not
// before.
ScriptedDialogs& SdkSession::freshDialogs() {
    m_dialogs = std::make_shared<ScriptedDialogs>();
    setDialogProvider(m_dialogs);
    return *m_dialogs;
}

void SdkSession::answerPassphrases(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) m_dialogs->answerPassphrase(answer);
}

// Opens the rings anew on each call. On failure the caller gets an empty pointer, and the reason
// if it passed error.
KeySetPtr SdkSession::openKeyRings(PGPError* error) {
    PGPKeySetRef set = nullptr;
    const PGPError opened = PGPOpenDefaultKeyRings(m_context, kPGPOpenKeyRingFlags_Mutable, &set);
    if (error != nullptr) *error = opened;
    return KeySetPtr(set);
}

KeySetPtr SdkSession::findKeys(const std::vector<std::string>& emails) {
    KeySetPtr rings = openKeyRings();
    if (!rings) throw std::runtime_error("key rings do not open");
    PGPFilterRef filter = nullptr;
    for (const std::string& email : emails) {
        PGPFilterRef one = nullptr;
        if (PGPNewUserIDEmailFilter(m_context, email.c_str(), kPGPMatchEqual, &one) != kPGPError_NoErr) {
            throw std::runtime_error("filter");
        }
        // The first filter starts the chain and each further one is joined to it: for a, b, c it
        // grows from a to (a or b) to ((a or b) or c). PGPUnionFilters takes over both its inputs,
        // so only the last result is left to free.
        if (filter == nullptr) {
            filter = one;
        } else {
            PGPFilterRef both = nullptr;
            if (PGPUnionFilters(filter, one, &both) != kPGPError_NoErr) throw std::runtime_error("union");
            filter = both;
        }
    }
    PGPKeySetRef found = nullptr;
    const PGPError filtered = PGPFilterKeySet(rings.get(), filter, &found);
    // Released before the result is checked, so the failing path frees it too.
    PGPFreeFilter(filter);
    if (filtered != kPGPError_NoErr) throw std::runtime_error("filter key set");
    // Keeps the rings open after this function returns, until the next findKeys replaces them or
    // the session ends.
    m_rings = std::move(rings);
    return KeySetPtr(found);
}

SdkSession::Chosen SdkSession::chooseRecipients(const std::vector<std::string>& emails) {
    KeySetPtr candidates = findKeys(emails);
    PGPKeySetRef raw = nullptr;
    Chosen chosen;
    chosen.error = PGPRecipientDialog(m_context, candidates.get(), 1, &raw, PGPOLastOption(m_context));
    // Takes ownership of the chosen set, which is freed on return; only its key count is passed
    // on. After a cancelled dialog the set is null and keys keeps its default.
    KeySetPtr owned(raw);
    if (owned) PGPCountKeys(owned.get(), &chosen.keys);
    return chosen;
}

PGPKeyRef SdkSession::firstKey(PGPKeySetRef set) {
    // The signing dialog is the plug-in's way to a key reference; dialogs of its own pick here.
    const std::shared_ptr<ScriptedDialogs> kept = m_dialogs;
    // Works on a provider of its own while kept holds the test's one alive, so the queued answers
    // and recorded questions of the test stay untouched and are back in place afterwards.
    freshDialogs().answerSigningKey(0);
    m_dialogs->answerPassphrase("unused: not checked without PGPOUIVerifyPassphrase");
    // Starts as null, which is what the caller gets if the dialog yields no key.
    PGPKeyRef key = nullptr;
    PGPSigningPassphraseDialog(m_context, set, &key, PGPOLastOption(m_context));
    m_dialogs = kept;
    setDialogProvider(kept);
    return key;
}

// Runs the encode and takes over options: callers build a list, pass it here and must not use it
// again. On failure the text stays empty and error tells why.
Encoded SdkSession::encodeWith(PGPOptionListRef options) {
    void* buffer = nullptr;
    PGPSize size = 0;
    Encoded encoded;
    encoded.error = PGPEncode(m_context, options, PGPOAllocatedOutputBuffer(m_context, &buffer, 0x7fffffff, &size),
                              PGPOLastOption(m_context));
    // PGPEncode leaves a built list to its caller, so it is freed here, whether the encode worked
    // or not.
    PGPFreeOptionList(options);
    if (buffer != nullptr) {
        // Copied by length, not up to a terminator, because output without armor can hold zero
        // bytes.
        encoded.text.assign(static_cast<const char*>(buffer), size);
        PGPFreeData(buffer);
    }
    return encoded;
}

Encoded SdkSession::encrypt(const std::string& text, PGPKeySetRef recipients, const char* version) {
    PGPOptionListRef options = nullptr;
    PGPBuildOptionList(m_context, &options, PGPOEncryptToKeySet(m_context, recipients),
                       PGPOInputBuffer(m_context, text.data(), text.size()),
                       PGPOArmorOutput(m_context, 1), PGPOLastOption(m_context));
    // A null version adds no option at all, which leaves the version line to the SDK.
    if (version != nullptr) PGPAppendOptionList(options, PGPOVersionString(m_context, version), PGPOLastOption(m_context));
    return encodeWith(options);
}

Encoded SdkSession::sign(const std::string& text, PGPKeyRef key, const std::string& passphrase, bool detached, bool clear) {
    PGPOptionListRef options = nullptr;
    PGPBuildOptionList(m_context, &options, PGPOInputBuffer(m_context, text.data(), text.size()),
                       PGPOVersionString(m_context, "-- \nTAVIK version 0.01.2\nhttps://example.org/\n"),
                       PGPOSignWithKey(m_context, key, PGPOPassphrase(m_context, passphrase.c_str()), PGPOLastOption(m_context)),
                       PGPOLastOption(m_context));
    // The nested PGPODetachedSig list and the outer call each need their own PGPOLastOption. With
    // neither detached nor clear set, no armor option is added.
    if (detached) PGPAppendOptionList(options, PGPOArmorOutput(m_context, 1), PGPODetachedSig(m_context, PGPOLastOption(m_context)), PGPOLastOption(m_context));
    if (clear) PGPAppendOptionList(options, PGPOClearSign(m_context, 1), PGPOLastOption(m_context));
    return encodeWith(options);
}

Encoded SdkSession::signAndEncrypt(const std::string& text, PGPKeySetRef recipients, PGPKeyRef key,
                                   const std::string& passphrase) {
    PGPOptionListRef options = nullptr;
    PGPBuildOptionList(m_context, &options, PGPOInputBuffer(m_context, text.data(), text.size()),
                       PGPOEncryptToKeySet(m_context, recipients),
                       PGPOSignWithKey(m_context, key, PGPOPassphrase(m_context, passphrase.c_str()), PGPOLastOption(m_context)),
                       PGPOArmorOutput(m_context, 1), PGPOLastOption(m_context));
    return encodeWith(options);
}

Decoded SdkSession::decode(const std::string& input, Output output, std::optional<PGPError> cancelWith) {
    Decoded decoded;
    // If the rings do not open, their error is the result and no decode is tried; otherwise the
    // decode's own error overwrites it below.
    KeySetPtr rings = openKeyRings(&decoded.error);
    if (!rings) return decoded;
    Listener listener{&decoded, cancelWith};
    void* buffer = nullptr;
    PGPSize size = 0;
    // With the discard target buffer stays null, so output is left unset while events are still
    // collected.
    PGPOptionListRef target = output == Output::Buffer ? PGPOAllocatedOutputBuffer(m_context, &buffer, 0x7fffffff, &size)
                                                       : PGPODiscardOutput(m_context, 1);
    decoded.error = PGPDecode(m_context, PGPOInputBuffer(m_context, input.data(), input.size()), target,
                              PGPOKeySetRef(m_context, rings.get()), PGPOEventHandler(m_context, handleEvent, &listener),
                              PGPOLastOption(m_context));
    if (buffer != nullptr) {
        decoded.output = std::string(static_cast<const char*>(buffer), size);
        PGPFreeData(buffer);
    }
    return decoded;
}

Decoded SdkSession::verifyDetached(const std::string& data, const std::string& signature) {
    Decoded decoded;
    KeySetPtr rings = openKeyRings(&decoded.error);
    if (!rings) return decoded;
    Listener listener{&decoded, std::nullopt};
    // The signature is the main input and the signed data goes inside PGPODetachedSig; swapping
    // them would have the data parsed as the signature. There is no output, so the findings arrive
    // through handleEvent in decoded.signatures.
    decoded.error = PGPDecode(m_context, PGPOKeySetRef(m_context, rings.get()),
                              PGPOEventHandler(m_context, handleEvent, &listener),
                              PGPOInputBuffer(m_context, signature.data(), signature.size()),
                              PGPODetachedSig(m_context, PGPOInputBuffer(m_context, data.data(), data.size()),
                                              PGPOLastOption(m_context)),
                              PGPOLastOption(m_context));
    return decoded;
}

}  // namespace pgpsdk::test
