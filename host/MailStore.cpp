// The host's messages, kept in memory by id.
#include "MailStore.h"

#include <utility>

#include "HeldText.h"
#include "MimeDocument.h"

namespace b2host {

// The temporary entry exists from the start and remove() refuses it, so setSource() and
// takeSource() find it before any job has written a result.
MailStore::MailStore() { m_sources.emplace(kTempId, ""); }

MailStore::~MailStore() = default;

std::string MailStore::add(std::string source) {
    std::lock_guard lock(m_mutex);
    // The counter only goes up, so the id of a removed message is not given to a later one.
    std::string id = std::to_string(m_nextId++);
    m_sources.emplace(id, std::move(source));
    return id;
}

const char* MailStore::idText(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : it->first.c_str();
}

// The pointer outlives the lock: it holds only until setSource(), takeSource() or remove() touches
// this entry. sourceCopy() has no such limit.
const char* MailStore::source(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    return it == m_sources.end() ? nullptr : it->second.c_str();
}

std::optional<std::string> MailStore::sourceCopy(std::string_view id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    if (it == m_sources.end()) return std::nullopt;
    return it->second;
}

bool MailStore::readDocument(std::string_view id, const std::function<void(const MimeDocument&)>& read) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    if (it == m_sources.end()) return false;
    // Parsed on the first read and kept until the source changes. If parsing throws, the slot
    // stays null and the next call parses again.
    auto& document = m_documents[it->first];
    if (!document) {
        document = std::make_unique<const MimeDocument>(it->second, MimeDocument::Extent::AsFarAsTheText);
    }
    // Runs under the lock, so no other thread can replace the source meanwhile. The callback must
    // not keep the reference, as forgetDocument() destroys the document.
    read(*document);
    return true;
}

std::optional<std::string> MailStore::takeSource(std::string_view id) {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    if (it == m_sources.end()) return std::nullopt;
    forgetDocument(it->first);
    // The entry stays, with an empty source, so the id can still be filled again.
    return std::exchange(it->second, {});
}

// Into the old source's room when it fits, else once that room is given back: a large mail is
// not held twice.
bool MailStore::setSource(std::string_view id, std::string_view source) {
    std::lock_guard lock(m_mutex);
    const auto it = m_sources.find(id);
    if (it == m_sources.end()) return false;
    forgetDocument(it->first);
    HeldText::replace(it->second, source);
    if (it->first == m_current) m_viewText.reset();
    return true;
}

// Leaves m_current alone, so the caller deselects the message first, as MailJobCommand::runJob
// does with setCurrent("").
void MailStore::remove(std::string_view id) {
    std::lock_guard lock(m_mutex);
    if (id == kTempId) return;
    const auto it = m_sources.find(id);
    if (it == m_sources.end()) return;
    forgetDocument(it->first);
    m_sources.erase(it);
}

const char* MailStore::nextId(const char* id) const {
    std::lock_guard lock(m_mutex);
    // upper_bound needs no exact match, so a walk can go on from an id removed meanwhile.
    auto it = id ? m_sources.upper_bound(std::string_view(id)) : m_sources.begin();
    if (it != m_sources.end() && it->first == kTempId) ++it;
    return it == m_sources.end() ? nullptr : it->first.c_str();
}

bool MailStore::setCurrent(std::string_view id) {
    std::lock_guard lock(m_mutex);
    // An empty id is accepted and means no current message; currentId() then gives null.
    if (!id.empty() && m_sources.find(id) == m_sources.end()) return false;
    m_current = id;
    m_viewText.reset();
    return true;
}

const char* MailStore::currentId() const {
    std::lock_guard lock(m_mutex);
    return m_current.empty() ? nullptr : m_current.c_str();
}

void MailStore::setViewText(std::string text) {
    std::lock_guard lock(m_mutex);
    m_viewText = std::move(text);
}

std::optional<std::string> MailStore::viewOverride() const {
    std::lock_guard lock(m_mutex);
    return m_viewText;
}

// The caller holds m_mutex. An id without a parsed document is no error.
void MailStore::forgetDocument(const std::string& id) { m_documents.erase(id); }

}  // namespace b2host
