// The resources of one module as rc2table generates them from a resource script: the string
// tables of each language and the version resource. A module carries them behind its exported
// function Win32ResourceTable (a function, not a variable, so that the same name in several
// modules is no clash), which LoadStringA and GetFileVersionInfoA look up in that module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

struct StringResource {
    uint16_t language;  // LANGID, e.g. 0x409
    uint32_t id;
    const char* text;  // UTF-8, `length` bytes
    size_t length;
};

struct VersionString {
    const char* key;
    const char* value;  // UTF-8
};

struct VersionStringBlock {
    const char* name;  // e.g. "041104b0"
    const VersionString* strings;
    size_t count;
};

struct VersionResource {
    uint32_t fileVersionMS, fileVersionLS;
    uint32_t productVersionMS, productVersionLS;
    uint32_t fileFlagsMask, fileFlags, fileOS, fileType, fileSubtype;
    const VersionStringBlock* blocks;
    size_t blockCount;
    const uint32_t* translations;  // each: language in the low word, code page in the high word
    size_t translationCount;
};

struct ResourceTable {
    const StringResource* strings;
    size_t stringCount;
    const VersionResource* version;  // null without a VERSIONINFO
};

}  // namespace win32

#define WIN32_RESOURCE_TABLE_SYMBOL "Win32ResourceTable"
using Win32ResourceTableFunction = const win32::ResourceTable* (*)();
