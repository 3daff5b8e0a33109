// The host side that the mail stream and PgpMail talk to, inside a test process: all 54 BKA_
// functions registered as the host executable's exports (those the stream does not use answer
// nothing), stored sources by id, composer sources by window, and composer windows that answer
// the re-encoding message as the host does.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace streamhost {

struct ReencodeRequest {
    HWND composer;
    WPARAM wParam;
    LPARAM lParam;
};

struct State {
    std::map<std::string, std::string> sources;    // stored messages by id
    std::map<HWND, std::string> composerSources;  // a composer without an entry has no source
    std::vector<std::string> setSources;           // every text BKA_SetSource and BKA_CompSetSource got
    std::vector<ReencodeRequest> reencodeRequests;
    std::string reencodedSource;  // what a composer's source becomes on the re-encoding message
};

// Registers the exports (once) and clears the state.
State& Reset();

// A composer window on the calling thread, with the source given.
HWND MakeComposer(const std::string& source);

}  // namespace streamhost
