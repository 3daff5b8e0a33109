// Settings of the Win32 layer that the host program makes before it loads a plug-in: the user's
// language and ANSI code page, the host executable's export table, and the library folder.
// Linux-only; the plug-in never calls these.
#pragma once

#include <windows.h>

#include <filesystem>
#include <span>
#include <string_view>

namespace win32 {

// One function that GetProcAddress(GetModuleHandleA(NULL), name) finds.
struct HostExport {
    std::string_view name;
    FARPROC address;
};

// Replaces the host module's export table (the names are copied).
void setHostExports(std::span<const HostExport> exports);

// 0x409 (en-US) or 0x411 (ja-JP); anything else throws std::invalid_argument. Default 0x409.
void setUserLanguage(LANGID language);

// 1252 or 932; anything else throws std::invalid_argument. Default 1252.
void setAnsiCodePage(UINT codePage);

// The folder LoadLibraryA loads from: ../lib/b2 from the running executable unless a test set
// another one.
std::filesystem::path libraryFolder();

// For tests only: load libraries from this folder instead; an empty path restores the default.
void setLibraryFolder(const std::filesystem::path& folder);

}  // namespace win32
