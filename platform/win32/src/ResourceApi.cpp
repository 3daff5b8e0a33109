// String and version resources, read from the table that rc2table generated into each module.
#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "AnsiConverter.h"
#include "Guard.h"
#include "LayerSettings.h"
#include "ModuleRegistry.h"

using win32::guarded;
using win32::ModuleRegistry;

namespace {

// The user's language first, then neutral text, then US English: what FindResource would pick.
const win32::StringResource* findString(const win32::ResourceTable& table, UINT id) {
    const LANGID user = win32::LayerSettings::instance().userLanguage();
    for (const LANGID language : {user, LANGID{0}, LANGID{0x409}})
        for (size_t i = 0; i < table.stringCount; ++i)
            if (table.strings[i].id == id && table.strings[i].language == language) return &table.strings[i];
    return nullptr;
}

std::string toAnsi(std::string_view utf8, size_t limit = std::string::npos) {
    return win32::AnsiConverter(win32::LayerSettings::instance().ansiCodePage()).convert(utf8, limit);
}

// The block GetFileVersionInfoA fills: this header, the translations, then for each string value
// its full query path and its text, both NUL-terminated, in the ANSI code page.
struct VersionHeader {
    uint32_t magic;
    uint32_t size;
    VS_FIXEDFILEINFO fixed;
    uint32_t translationCount;
    uint32_t valueCount;
};
constexpr uint32_t kVersionMagic = 0x56455231;  // "VER1"

HMODULE moduleOfFile(LPCSTR fileName) {
    if (fileName == nullptr) return nullptr;
    if (std::strchr(fileName, '/') == nullptr) return ModuleRegistry::instance().find(fileName);
    return ModuleRegistry::instance().findByPath(fileName);
}

std::vector<char> versionBlock(const win32::VersionResource& version) {
    VersionHeader header{kVersionMagic, 0,
                         VS_FIXEDFILEINFO{VS_FFI_SIGNATURE, VS_FFI_STRUCVERSION, version.fileVersionMS,
                                          version.fileVersionLS, version.productVersionMS, version.productVersionLS,
                                          version.fileFlagsMask, version.fileFlags, version.fileOS, version.fileType,
                                          version.fileSubtype, 0, 0},
                         static_cast<uint32_t>(version.translationCount), 0};
    std::string values;
    for (size_t b = 0; b < version.blockCount; ++b) {
        const auto& block = version.blocks[b];
        for (size_t v = 0; v < block.count; ++v) {
            values += std::string("\\StringFileInfo\\") + block.name + "\\" + block.strings[v].key + '\0';
            values += toAnsi(block.strings[v].value) + '\0';
            ++header.valueCount;
        }
    }
    const size_t translations = version.translationCount * sizeof(uint32_t);
    std::vector<char> data(sizeof header + translations + values.size());
    header.size = static_cast<uint32_t>(data.size());
    std::memcpy(data.data(), &header, sizeof header);
    if (translations > 0) std::memcpy(data.data() + sizeof header, version.translations, translations);
    std::memcpy(data.data() + sizeof header + translations, values.data(), values.size());
    return data;
}

std::vector<char> versionBlockOf(LPCSTR fileName) {
    const HMODULE module = moduleOfFile(fileName);
    const win32::ResourceTable* table = module == nullptr ? nullptr : ModuleRegistry::instance().resources(module);
    if (table == nullptr || table->version == nullptr) {
        ::SetLastError(module == nullptr ? ERROR_FILE_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return {};
    }
    return versionBlock(*table->version);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// With no buffer or a size below 1 this returns 0 (ERROR_INVALID_PARAMETER): the 8-bit call has
// no read-only pointer form. A missing string gives 0 and an empty buffer. Otherwise the string
// in the ANSI code page is copied, at most size - 1 bytes and a NUL, never half a double-byte
// character, and the count of bytes copied is returned.
extern "C" int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    return guarded<int>(0, [&] {
        if (lpBuffer == nullptr || cchBufferMax <= 0) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        lpBuffer[0] = '\0';
        const win32::ResourceTable* table = ModuleRegistry::instance().resources(hInstance);
        const win32::StringResource* found = table == nullptr ? nullptr : findString(*table, uID);
        if (found == nullptr) {
            ::SetLastError(table == nullptr ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
            return 0;
        }
        const std::string text = toAnsi({found->text, found->length}, static_cast<size_t>(cchBufferMax - 1));
        std::memcpy(lpBuffer, text.data(), text.size());
        lpBuffer[text.size()] = '\0';
        return static_cast<int>(text.size());
    });
}

// Only modules of this process carry version resources here: a loaded module by its file name
// or full path, or the host executable by its path.
extern "C" DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    return guarded<DWORD>(0, [&] {
        if (lpdwHandle != nullptr) *lpdwHandle = 0;
        return static_cast<DWORD>(versionBlockOf(lptstrFilename).size());
    });
}

extern "C" BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    return guarded<BOOL>(FALSE, [&] {
        const std::vector<char> block = versionBlockOf(lptstrFilename);
        if (block.empty()) return FALSE;
        if (lpData == nullptr || dwLen < block.size()) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(lpData, block.data(), block.size());
        return TRUE;
    });
}

// "\\" gives the VS_FIXEDFILEINFO, "\\VarFileInfo\\Translation" the translations (language in the
// low word, code page in the high word), "\\StringFileInfo\\<block>\\<name>" a value, whose
// length counts its NUL. Names are matched without case.
extern "C" BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    return guarded<BOOL>(FALSE, [&] {
        const auto* data = static_cast<const char*>(pBlock);
        VersionHeader header;
        if (data == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) return FALSE;
        std::memcpy(&header, data, sizeof header);
        if (header.magic != kVersionMagic) return FALSE;
        const std::string_view query(lpSubBlock);
        const char* translations = data + sizeof header;
        const auto answer = [&](const void* at, size_t length) {
            *lplpBuffer = const_cast<void*>(at);
            if (puLen != nullptr) *puLen = static_cast<UINT>(length);
            return TRUE;
        };
        if (query == "\\" || query.empty()) return answer(data + offsetof(VersionHeader, fixed), sizeof(VS_FIXEDFILEINFO));
        if (equalIgnoringCase(query, "\\VarFileInfo\\Translation") && header.translationCount > 0)
            return answer(translations, header.translationCount * sizeof(uint32_t));
        const char* value = translations + header.translationCount * sizeof(uint32_t);
        for (uint32_t i = 0; i < header.valueCount; ++i) {
            const std::string_view path(value);
            const char* text = value + path.size() + 1;
            const size_t length = std::strlen(text);
            if (equalIgnoringCase(path, query)) return answer(text, length + 1);
            value = text + length + 1;
        }
        ::SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    });
}
