// The host's stored messages: each has an id the host makes and its whole source. Ids are keys
// and nothing else: an id never names a file. "TEMP" always exists; the current mail and the
// message view (what the reader sees of the current mail, or a text the plug-in put there).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace b2host {

class MimeDocument;

class MailStore final {
public:
    static constexpr std::string_view kTempId = "TEMP";

    MailStore();
    ~MailStore();

    // Stores a new message and returns its id.
    std::string add(std::string source);
    // The store's own copy of a known id (valid while the message exists); null otherwise.
    const char* idText(std::string_view id) const;
    // The source of the message with that id; null for an id the host did not make. The text
    // stays valid until that message's source is replaced.
    const char* source(std::string_view id) const;
    std::optional<std::string> sourceCopy(std::string_view id) const;
    // The source moved out, the mail left empty: for a caller done with it.
    std::optional<std::string> takeSource(std::string_view id);
    // Runs read on the message's source as GMime reads it as far as its text, parsed once for as
    // long as that source stays (the charset and the text the plug-in asks for one after the
    // other); false, without running it, for an unknown id. Other calls of the store wait while
    // read runs.
    bool readDocument(std::string_view id, const std::function<void(const MimeDocument&)>& read) const;
    // false for an unknown id: only the host makes messages. source may lie in the old source.
    bool setSource(std::string_view id, std::string_view source);
    void remove(std::string_view id);
    // The id after this one (the first for null); null at the end. "TEMP" is not listed.
    const char* nextId(const char* id) const;

    // The current mail; "" when there is none. Choosing a mail resets the message view.
    bool setCurrent(std::string_view id);
    const char* currentId() const;

    // What the plug-in put into the message view; nullopt when the view shows the current mail.
    void setViewText(std::string text);
    std::optional<std::string> viewOverride() const;

private:
    void forgetDocument(const std::string& id);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string, std::less<>> m_sources;
    // Each reads its message's source in place, so it goes before that source changes.
    mutable std::map<std::string, std::unique_ptr<const MimeDocument>, std::less<>> m_documents;
    std::string m_current;
    std::optional<std::string> m_viewText;
    unsigned m_nextId = 1;
};

}  // namespace b2host
