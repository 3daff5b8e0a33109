// LineBlock: the header fields, the body lines or the epilogue lines of a mail, kept as one block
// of text (the items joined by CR LF, as the mail writes them) until they are asked for as a list,
// and as that list from then on. A mail read from a text holds its blocks as ranges of the line
// reader's copy of it, so reading and writing a mail copy its text instead of building a string
// for every line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/SharedText.h"

class LineBlock {
public:
    using Lines = std::vector<std::string>;

    // How the items are told apart in the text: lines at every CR LF; header fields at a CR LF
    // followed by neither blank nor TAB, since the continuation lines of a folded field begin with
    // one (and only the first field may).
    enum class Kind { Lines, Fields };

    explicit LineBlock(Kind kind) : m_kind(kind) {}
    LineBlock(const LineBlock&) = delete;
    LineBlock& operator=(const LineBlock&) = delete;
    // A block moved from is empty.
    LineBlock(LineBlock&& other) noexcept;
    LineBlock& operator=(LineBlock&&) = delete;
    ~LineBlock() = default;

    // The items are the lines of text from begin to end (at least one line: begin starts a line,
    // end ends one). onlyCrLf tells that every line break there is CR LF; otherwise the block keeps
    // a copy with CR LF breaks. A list stays a list and takes the items.
    void Assign(const SharedText& text, std::size_t begin, std::size_t end, bool onlyCrLf);
    // Makes the blocks that hold ranges of a text hold copies of them instead, where together they
    // hold at most a quarter of it: the rest of it is no longer read, and the text can go.
    static void CopySmallRanges(const std::vector<LineBlock*>& blocks);
    // The items as a list, made when first asked for; the list stays and is the items from then on.
    Lines& List();

    bool Empty() const;
    void Clear();
    // Adds the items of another block of the same kind after or before those of this one.
    void Append(LineBlock&& items);
    void Prepend(LineBlock&& items);
    // Adds one item at the end, whatever it holds.
    void AppendItem(std::string_view item);
    // The first item for which matches is true.
    template <class Match>
    std::optional<std::string_view> FindFirst(const Match& matches) const;
    // Replaces the first item for which matches is true by replacement, or removes it when
    // replacement is null; false when no item matches.
    template <class Match>
    bool ReplaceFirst(const Match& matches, const std::string* replacement);

    // Calls write with runs of items joined by CR LF, in order: the whole block while it is text,
    // every item once it is a list. Writing each run with a CR LF before it (or after it) writes
    // each item so.
    template <class Write>
    void ForEachRun(const Write& write) const;

private:
    struct Item {
        std::size_t begin;
        std::size_t end;
    };

    // Calls visit with each item of the text while it answers true.
    template <class Visit>
    void ForEachItem(const Visit& visit) const;
    template <class Match>
    std::optional<Item> FindItem(const Match& matches) const;
    std::size_t ItemEnd(std::size_t from) const;
    bool MayStartWith(std::string_view text) const;
    bool CanHold(std::string_view item) const;
    void MoveItemsTo(Lines& list, Lines::iterator at);
    void Take(LineBlock& other);
    void Reset();
    std::string& Own();
    void ShowOwn();

    Kind m_kind;
    // Whether the block holds an item: an empty text is one empty item or none.
    bool m_hasItems = false;
    // The text m_text lies in while it is a range of a mail text.
    SharedText m_shared;
    // The block's own text, once it was changed or its line breaks were made CR LF.
    std::unique_ptr<std::string> m_own;
    std::string_view m_text;
    std::unique_ptr<Lines> m_list;
};

template <class Visit>
void LineBlock::ForEachItem(const Visit& visit) const {
    if (!m_hasItems) return;
    for (std::size_t begin = 0;; begin += 2) {
        const std::size_t end = ItemEnd(begin);
        if (!visit(Item{begin, end}) || end == m_text.size()) return;
        begin = end;
    }
}

template <class Match>
std::optional<LineBlock::Item> LineBlock::FindItem(const Match& matches) const {
    std::optional<Item> found;
    ForEachItem([&](Item item) {
        if (matches(m_text.substr(item.begin, item.end - item.begin))) found = item;
        return !found;
    });
    return found;
}

template <class Match>
std::optional<std::string_view> LineBlock::FindFirst(const Match& matches) const {
    if (m_list) {
        for (const std::string& item : *m_list)
            if (matches(std::string_view(item))) return std::string_view(item);
        return std::nullopt;
    }
    const std::optional<Item> found = FindItem(matches);
    if (!found) return std::nullopt;
    return m_text.substr(found->begin, found->end - found->begin);
}

template <class Match>
bool LineBlock::ReplaceFirst(const Match& matches, const std::string* replacement) {
    if (!m_list && replacement != nullptr && !CanHold(*replacement)) List();
    if (m_list) {
        for (auto item = m_list->begin(); item != m_list->end(); ++item) {
            if (!matches(std::string_view(*item))) continue;
            if (replacement != nullptr)
                *item = *replacement;
            else
                m_list->erase(item);
            return true;
        }
        return false;
    }
    const std::optional<Item> found = FindItem(matches);
    if (!found) return false;
    // Removing an item removes the CR LF that joins it to the next one, or to the one before.
    Item cut = *found;
    if (replacement == nullptr) {
        if (cut.end < m_text.size())
            cut.end += 2;
        else if (cut.begin > 0)
            cut.begin -= 2;
        else
            m_hasItems = false;
    }
    Own().replace(cut.begin, cut.end - cut.begin, replacement != nullptr ? *replacement : std::string());
    ShowOwn();
    return true;
}

template <class Write>
void LineBlock::ForEachRun(const Write& write) const {
    if (m_list) {
        for (const std::string& item : *m_list) write(std::string_view(item));
    } else if (m_hasItems) {
        write(m_text);
    }
}
