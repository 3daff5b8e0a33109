// SharedText: a mail text read in place, with whatever keeps its memory: a string it was moved
// into, or a buffer another library handed over and frees in its own way. A mail read from it
// keeps ranges of it, so the text is never copied into a string of the model's own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class SharedText {
public:
    SharedText() = default;
    // Shares a string, which must not change while the text is held.
    SharedText(std::shared_ptr<const std::string> text)
        : m_text(text ? std::string_view(*text) : std::string_view()), m_owner(std::move(text)) {}
    // Takes a string over.
    explicit SharedText(std::string&& text) : SharedText(std::make_shared<const std::string>(std::move(text))) {}
    // Text lies in memory that owner keeps and frees.
    SharedText(std::shared_ptr<const void> owner, std::string_view text) : m_text(text), m_owner(std::move(owner)) {}

    std::string_view View() const { return m_text; }
    std::size_t Size() const { return m_text.size(); }
    explicit operator bool() const { return m_owner != nullptr; }
    // What keeps the memory: texts with the same owner lie in the same memory.
    const void* Owner() const { return m_owner.get(); }

private:
    std::string_view m_text;
    std::shared_ptr<const void> m_owner;
};
