// Option lists of the SDK calls. Each PGPO... call makes a list holding copies of what it was
// given (secrets in wiped memory), but for the input data, which it reads in place. A call that takes options consumes the lists made by the
// PGPO... calls; a list built with PGPBuildOptionList stays its caller's until PGPFreeOptionList,
// and a call that takes it uses a copy of its options.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <windows.h>

#include "CheckedHandle.h"
#include "SecureBytes.h"
#include "pgpsdk/PGPsdk.h"

namespace pgpsdk {

enum class OptionKind {
    InputBuffer, AllocatedOutputBuffer, VersionString, ArmorOutput, EncryptToKeySet, SignWithKey,
    Passphrase, DetachedSig, ClearSign, KeySetRef, DiscardOutput, EventHandler,
    UIParentWindow, UIOutputPassphrase, UIVerifyPassphrase, UIDialogOptions, UICheckbox
};

struct Option {
    OptionKind kind = OptionKind::InputBuffer;
    // The caller's input data, read in place by the call that takes the option: a payload is
    // never copied into the layer.
    std::span<const std::uint8_t> input;
    // A passphrase, never null in the options that carry one; the copies of a built list share it.
    std::shared_ptr<const SecureBytes> bytes;
    std::string text;                        // version string, checkbox title
    std::string description;                 // checkbox description
    bool flag = false;
    PGPKeySetRef keySet = nullptr;           // not owned
    PGPKeyRef key = nullptr;                 // not owned
    void** outBuffer = nullptr;
    PGPSize maxSize = 0;
    PGPSize* outSize = nullptr;
    PGPEventHandlerProcPtr handler = nullptr;
    PGPUserValue userValue = nullptr;
    HWND window = nullptr;
    char** outPassphrase = nullptr;
    PGPUInt32 itemId = 0;
    PGPUInt32* outValue = nullptr;
    std::vector<Option> children;            // of SignWithKey, DetachedSig, UIDialogOptions
};

}  // namespace pgpsdk

struct PGPOptionList : pgpsdk::CheckedHandle<0x4f50544c> {
    std::vector<pgpsdk::Option> options;
    PGPError error = kPGPError_NoErr;        // a PGPO... call failed; every consumer fails with it
    bool callerOwned = false;                // built by PGPBuildOptionList: freed by its caller only
};

namespace pgpsdk {

// PGPOLastOption's marker list, and freeing a list that was not consumed.
PGPOptionListRef lastOption() noexcept;
void freeOptionList(PGPOptionListRef list);

// Takes over the lists of a variadic call, up to PGPOLastOption, freeing each that its caller does
// not own (a built list is copied and left as it was); throws the first error any of them carries
// (after all are freed).
std::vector<Option> takeOptions(PGPOptionListRef first, va_list rest);

// A new list of one option; a list marked with the error when making it fails.
PGPOptionListRef makeOptionList(Option option) noexcept;
PGPOptionListRef failedOptionList(PGPError error) noexcept;

// The options of a kind, in order; the first one or null.
const Option* findOption(const std::vector<Option>& options, OptionKind kind) noexcept;

}  // namespace pgpsdk
