// Making, taking over and freeing option lists.
#include "OptionList.h"

#include <new>

namespace pgpsdk {
namespace {

// PGPOLastOption's list: a marker, never freed.
PGPOptionList lastOptionMarker;
// What a PGPO... call returns when it cannot even allocate its list.
PGPOptionList outOfMemoryList = [] {
    PGPOptionList list;
    list.error = kPGPError_OutOfMemory;
    return list;
}();

bool isStatic(PGPOptionListRef list) noexcept {
    return list == &lastOptionMarker || list == &outOfMemoryList;
}

}  // namespace

PGPOptionListRef lastOption() noexcept {
    return &lastOptionMarker;
}

std::vector<Option> takeOptions(PGPOptionListRef first, va_list rest) {
    std::vector<Option> options;
    PGPError error = kPGPError_NoErr;
    for (PGPOptionListRef list = first; list != &lastOptionMarker; list = va_arg(rest, PGPOptionListRef)) {
        if (list == nullptr || !list->intact()) {
            // Not a list: what follows it cannot be trusted to end with PGPOLastOption, so the
            // lists after it are left to their owner.
            error = kPGPError_BadParams;
            break;
        }
        if (list->error != kPGPError_NoErr && error == kPGPError_NoErr) error = list->error;
        if (list->callerOwned) {
            if (error == kPGPError_NoErr) options.insert(options.end(), list->options.begin(), list->options.end());
            continue;
        }
        if (error == kPGPError_NoErr) {
            for (Option& option : list->options) options.push_back(std::move(option));
        }
        if (!isStatic(list)) delete list;
    }
    if (error != kPGPError_NoErr) throw SdkError(error, "invalid option");
    return options;
}

PGPOptionListRef makeOptionList(Option option) noexcept {
    try {
        auto* list = new PGPOptionList;
        try {
            list->options.push_back(std::move(option));
        } catch (...) {
            delete list;
            return &outOfMemoryList;
        }
        return list;
    } catch (...) {
        return &outOfMemoryList;
    }
}

PGPOptionListRef failedOptionList(PGPError error) noexcept {
    auto* list = new (std::nothrow) PGPOptionList;
    if (list == nullptr) return &outOfMemoryList;
    list->error = error;
    return list;
}

const Option* findOption(const std::vector<Option>& options, OptionKind kind) noexcept {
    for (const Option& option : options) {
        if (option.kind == kind) return &option;
    }
    return nullptr;
}

void freeOptionList(PGPOptionListRef list) {
    if (isStatic(list)) return;
    delete &checked(list);
}

}  // namespace pgpsdk
