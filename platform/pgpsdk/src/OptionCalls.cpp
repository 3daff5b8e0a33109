// The PGPO... option calls and the option list calls of PGPsdk.h and PGPsdkUI.h.
#include <cstring>
#include <memory>

#include "OptionList.h"
#include "SdkGuard.h"
#include "pgpsdk/PGPsdkUI.h"

using namespace pgpsdk;

namespace {

Option optionOf(OptionKind kind) {
    Option option;
    option.kind = kind;
    return option;
}

// Any nonzero value counts as true, so 2 sets the flag just as 1 does.
PGPOptionListRef flagOption(OptionKind kind, PGPBoolean value) noexcept {
    try {
        Option option = optionOf(kind);
        option.flag = value != 0;
        return makeOptionList(std::move(option));
    } catch (...) {
        return failedOptionList(kPGPError_OutOfMemory);
    }
}

// An option that holds the options after it (up to PGPOLastOption).
PGPOptionListRef holdingOption(Option option, PGPOptionListRef first, va_list rest) noexcept {
    try {
        // takeOptions frees the nested lists it takes over before it throws an error that one of
        // them carries. PGPOVersionString with a null version inside PGPODetachedSig, for example,
        // yields an inner list marked kPGPError_BadParams; it is freed, and the outer list comes
        // back with that same error.
        option.children = takeOptions(first, rest);
        return makeOptionList(std::move(option));
    } catch (const SdkError& e) {
        return failedOptionList(e.code());
    } catch (...) {
        return failedOptionList(kPGPError_OutOfMemory);
    }
}

// fill sets the fields and returns false to refuse the arguments. Whatever it throws while
// copying, such as std::bad_alloc, becomes kPGPError_OutOfMemory. Either way the caller gets a
// marked list, and the error travels in it until a call takes the list.
template <class Fill>
PGPOptionListRef option(OptionKind kind, Fill&& fill) noexcept {
    try {
        Option made = optionOf(kind);
        if (!fill(made)) return failedOptionList(kPGPError_BadParams);
        return makeOptionList(std::move(made));
    } catch (...) {
        return failedOptionList(kPGPError_OutOfMemory);
    }
}

// Only the pointer is kept, so the key set must outlive the use of the option.
PGPOptionListRef keySetOption(OptionKind kind, PGPKeySetRef keys) noexcept {
    return option(kind, [&](Option& o) {
        o.keySet = keys;
        return keys != nullptr;
    });
}

}  // namespace

// takeOptions recognises the end by this list's address, so the same marker is returned each time.
extern "C" PGPOptionListRef PGPOLastOption(PGPContextRef) {
    return lastOption();
}

extern "C" PGPOptionListRef PGPOInputBuffer(PGPContextRef, const void* buffer, PGPSize bufferSize) {
    return option(OptionKind::InputBuffer, [&](Option& o) {
        // Null is accepted with size 0, which leaves the span empty; null with size 5 is refused.
        if (buffer == nullptr && bufferSize > 0) return false;
        if (bufferSize > 0) o.input = {static_cast<const std::uint8_t*>(buffer), bufferSize};
        return true;
    });
}

// Nothing is written here: the two addresses are stored for the call that delivers the output, so
// they must stay valid until then.
extern "C" PGPOptionListRef PGPOAllocatedOutputBuffer(PGPContextRef, void** buffer, PGPSize maximumBufferSize,
                                                      PGPSize* actualBufferSize) {
    return option(OptionKind::AllocatedOutputBuffer, [&](Option& o) {
        o.outBuffer = buffer;
        o.maxSize = maximumBufferSize;
        o.outSize = actualBufferSize;
        return buffer != nullptr;
    });
}

extern "C" PGPOptionListRef PGPOVersionString(PGPContextRef, const char* version) {
    return option(OptionKind::VersionString, [&](Option& o) {
        if (version == nullptr) return false;
        o.text = version;
        return true;
    });
}

extern "C" PGPOptionListRef PGPOArmorOutput(PGPContextRef, PGPBoolean armor) {
    return flagOption(OptionKind::ArmorOutput, armor);
}

extern "C" PGPOptionListRef PGPOEncryptToKeySet(PGPContextRef, PGPKeySetRef keys) {
    return keySetOption(OptionKind::EncryptToKeySet, keys);
}

extern "C" PGPOptionListRef PGPOSignWithKey(PGPContextRef, PGPKeyRef key, PGPOptionListRef firstOption, ...) {
    Option made = optionOf(OptionKind::SignWithKey);
    made.key = key;
    va_list rest;
    va_start(rest, firstOption);
    // Runs even for a null key, so that the nested lists are consumed either way. holdingOption is
    // noexcept, so va_end is always reached.
    PGPOptionListRef list = holdingOption(std::move(made), firstOption, rest);
    va_end(rest);
    // An error from the nested options takes precedence over the null key. Without one, the
    // finished list is freed with its children and a failed one takes its place.
    if (key == nullptr && list->error == kPGPError_NoErr) {
        freeOptionList(list);
        return failedOptionList(kPGPError_BadParams);
    }
    return list;
}

extern "C" PGPOptionListRef PGPOPassphrase(PGPContextRef, const char* passphrase) {
    return option(OptionKind::Passphrase, [&](Option& o) {
        if (passphrase == nullptr) return false;
        // The terminating NUL is not part of the passphrase. An empty passphrase gives an empty
        // SecureBytes, but the pointer to it is still set.
        o.bytes = std::make_shared<const SecureBytes>(passphrase, std::strlen(passphrase));
        return true;
    });
}

extern "C" PGPOptionListRef PGPOPassphraseBuffer(PGPContextRef, const void* passphrase, PGPSize passphraseLength) {
    // The same kind as PGPOPassphrase, so a consumer handles both alike; with the length given,
    // the bytes may include NULs.
    return option(OptionKind::Passphrase, [&](Option& o) {
        if (passphrase == nullptr && passphraseLength > 0) return false;
        o.bytes = std::make_shared<const SecureBytes>(passphrase, passphraseLength);
        return true;
    });
}

extern "C" PGPOptionListRef PGPODetachedSig(PGPContextRef, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    PGPOptionListRef list = holdingOption(optionOf(OptionKind::DetachedSig), firstOption, rest);
    va_end(rest);
    return list;
}

extern "C" PGPOptionListRef PGPOClearSign(PGPContextRef, PGPBoolean clearSign) {
    return flagOption(OptionKind::ClearSign, clearSign);
}

extern "C" PGPOptionListRef PGPOKeySetRef(PGPContextRef, PGPKeySetRef keys) {
    return keySetOption(OptionKind::KeySetRef, keys);
}

extern "C" PGPOptionListRef PGPODiscardOutput(PGPContextRef, PGPBoolean discard) {
    return flagOption(OptionKind::DiscardOutput, discard);
}

extern "C" PGPOptionListRef PGPOEventHandler(PGPContextRef, PGPEventHandlerProcPtr handler, PGPUserValue userValue) {
    return option(OptionKind::EventHandler, [&](Option& o) {
        o.handler = handler;
        o.userValue = userValue;
        return handler != nullptr;
    });
}

extern "C" PGPOptionListRef PGPOUIParentWindowHandle(PGPContextRef, HWND window) {
    return option(OptionKind::UIParentWindow, [&](Option& o) {
        o.window = window;
        return true;
    });
}

extern "C" PGPOptionListRef PGPOUIOutputPassphrase(PGPContextRef, char** passphrase) {
    return option(OptionKind::UIOutputPassphrase, [&](Option& o) {
        o.outPassphrase = passphrase;
        return passphrase != nullptr;
    });
}

extern "C" PGPOptionListRef PGPOUIVerifyPassphrase(PGPContextRef, PGPBoolean verify) {
    return flagOption(OptionKind::UIVerifyPassphrase, verify);
}

extern "C" PGPOptionListRef PGPOUIDialogOptions(PGPContextRef, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    PGPOptionListRef list = holdingOption(optionOf(OptionKind::UIDialogOptions), firstOption, rest);
    va_end(rest);
    return list;
}

extern "C" PGPOptionListRef PGPOUICheckbox(PGPContextRef, PGPUInt32 itemID, const char* title, const char* description,
                                           PGPUInt32 initialValue, PGPUInt32* valuePtr) {
    return option(OptionKind::UICheckbox, [&](Option& o) {
        o.itemId = itemID;
        // Null texts become empty strings, as a std::string cannot be assigned from null; only
        // valuePtr is required.
        o.text = title ? title : "";
        o.description = description ? description : "";
        o.flag = initialValue != 0;
        o.outValue = valuePtr;
        return valuePtr != nullptr;
    });
}

extern "C" PGPError PGPBuildOptionList(PGPContextRef, PGPOptionListRef* outList, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        // Taken before outList is checked, so that the lists passed in are consumed even when that
        // check fails.
        std::vector<Option> options = takeOptions(firstOption, rest);
        PGPOptionListRef& out = nonNull(outList);
        auto list = std::make_unique<PGPOptionList>();
        list->options = std::move(options);
        // Makes takeOptions copy this list's options instead of moving them out and deleting it,
        // so one built list can serve several calls.
        list->callerOwned = true;
        out = list.release();
        return kPGPError_NoErr;
    });
    va_end(rest);
    // The caller is left with null, not a stale pointer. outList is tested again because it may
    // itself be the bad argument.
    if (result != kPGPError_NoErr && outList != nullptr) *outList = nullptr;
    return result;
}

extern "C" PGPError PGPAppendOptionList(PGPOptionListRef list, PGPOptionListRef firstOption, ...) {
    va_list rest;
    va_start(rest, firstOption);
    const PGPError result = sdkGuard([&] {
        std::vector<Option> options = takeOptions(firstOption, rest);
        PGPOptionList& target = checked(list);
        // A list that already carries an error takes no more options: the call fails with that
        // same error, and the options just taken are dropped.
        if (target.error != kPGPError_NoErr) throw SdkError(target.error, "invalid option list");
        // New options go after those already there, and findOption returns the first of a kind.
        // With ArmorOutput true in the list, appending ArmorOutput false still makes findOption
        // return the true one.
        for (Option& o : options) target.options.push_back(std::move(o));
        return kPGPError_NoErr;
    });
    va_end(rest);
    return result;
}

extern "C" PGPError PGPFreeOptionList(PGPOptionListRef list) {
    return sdkGuard([&] {
        // freeOptionList skips the PGPOLastOption marker and the shared out-of-memory list, so
        // passing either frees nothing and succeeds.
        freeOptionList(list);
        return kPGPError_NoErr;
    });
}
