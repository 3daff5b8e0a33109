// A stand-in for the B2 host inside a test process: the 54 BKA_ functions, registered as the
// host executable's exports, over a small recorded state, and host windows that run registered
// commands on WM_COMMAND and answer the composer's re-encoding message as the host does.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/BkaFunctions.h"

namespace fakehost {

struct Registration {
    int id;
    std::string description;
    int target;
    BKC_COMMAND_CALLBACK callback;
};

struct Conversion {
    std::string text;
    BOOL encode;
};

struct ReencodeRequest {
    HWND composer;
    WPARAM wParam;
    LPARAM lParam;
};

struct Composer {
    std::string source;
    std::string text;     // as the user sees it
    std::string charset;  // what BKA_CompGetCharSet gives
    std::vector<std::string> commands;  // BKA_Command
};

struct State {
    std::vector<Registration> registrations;
    std::vector<std::pair<HWND, std::string>> messageTexts;  // BKA_SetMessageText
    std::map<HWND, Composer> composers;          // a window without an entry has no source
    std::map<std::string, std::string> sources;  // stored mails by id, "TEMP" among them
    std::vector<std::string> setSources;         // every text BKA_SetSource and BKA_CompSetSource got
    std::vector<ReencodeRequest> reencodeRequests;
    std::optional<std::string> reencodedSource;  // a composer's source after re-encoding; none leaves it
    std::string currentMail;                     // "" when there is none
    std::string mailCharset;                     // BKA_GetCharSet, whatever the id
    std::vector<std::string> charsetQueries;     // the ids BKA_GetCharSet was asked for, "(null)" for none
    std::string shownText;                       // BKA_GetText
    std::vector<std::string> viewTexts;          // BKA_SetText(-2, ...)
    std::vector<Conversion> conversions;         // BKA_ISO_2022_JP
    std::vector<std::string> serializedRecipients;  // what BKA_SerializeRcpts got, "(null)" for none
    bool conversionFails = false;                // BKA_ISO_2022_JP returns no text
    std::vector<WPARAM> commandsReceived;        // WM_COMMAND ids that host windows got
    int allocations = 0;                         // BKA_Alloc blocks not yet freed
};

State& Host();

// Registers the host's exports with every function but `without` (a name with its BKA_ prefix)
// and clears the state.
State& Install(std::string_view without = {});

// The converter's stand-in: what BKA_ISO_2022_JP(text, encode) gives.
std::string Jis(const std::string& text);
std::string FromJis(const std::string& text);

// A window of the host on the calling thread; WM_COMMAND runs the registered command.
HWND MakeWindow();

// A host window that is a composer with the source given.
HWND MakeComposer(const std::string& source);

// The host's menu bar for a window of the given menu type, with empty submenus up to the one
// the plug-in fills.
HMENU MakeMenu();

// Runs the command with the id as the host does when its menu entry is chosen.
void Choose(HWND window, int id);

}  // namespace fakehost
