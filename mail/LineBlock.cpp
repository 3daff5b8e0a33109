// LineBlock: items kept as one block of text, split into a list only when asked.
#include "mail/LineBlock.h"

#include <iterator>
#include <map>
#include <utility>

#include "mail/LineEnds.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
// A text whose blocks hold at most this share of it is let go of.
constexpr std::size_t kSmallShare = 4;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

LineBlock::LineBlock(LineBlock&& other) noexcept : m_kind(other.m_kind) {
    Take(other);
}

// Takes what other holds, which is left empty.
void LineBlock::Take(LineBlock& other) {
    m_hasItems = std::exchange(other.m_hasItems, false);
    m_shared = std::move(other.m_shared);
    m_own = std::move(other.m_own);
    m_text = std::exchange(other.m_text, std::string_view());
    m_list = std::move(other.m_list);
}

void LineBlock::Assign(const SharedText& text, std::size_t begin, std::size_t end, bool onlyCrLf) {
    const std::string_view lines = text.View().substr(begin, end - begin);
    LineBlock read(m_kind);
    read.m_hasItems = true;
    if (onlyCrLf) {
        read.m_text = lines;
        read.m_shared = text;
    } else {
        read.m_own = std::make_unique<std::string>(WithCrLfLineEnds(lines));
        read.ShowOwn();
    }
    Clear();
    Append(std::move(read));
}

void LineBlock::CopySmallRanges(const std::vector<LineBlock*>& blocks) {
    std::map<const void*, std::size_t> held;
    for (const LineBlock* block : blocks)
        if (block->m_shared) held[block->m_shared.Owner()] += block->m_text.size();
    for (LineBlock* block : blocks) {
        if (!block->m_shared || held[block->m_shared.Owner()] * kSmallShare > block->m_shared.Size()) continue;
        block->Own();
        block->ShowOwn();
    }
}

LineBlock::Lines& LineBlock::List() {
    if (!m_list) {
        auto list = std::make_unique<Lines>();
        MoveItemsTo(*list, list->end());
        m_list = std::move(list);
    }
    return *m_list;
}

// Moves the items into list before at; this block is left empty.
void LineBlock::MoveItemsTo(Lines& list, Lines::iterator at) {
    if (m_list) {
        list.insert(at, std::make_move_iterator(m_list->begin()), std::make_move_iterator(m_list->end()));
        m_list->clear();
        return;
    }
    Lines items;
    ForEachItem([&](Item item) {
        items.emplace_back(m_text.substr(item.begin, item.end - item.begin));
        return true;
    });
    list.insert(at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    Reset();
}

bool LineBlock::Empty() const {
    return m_list ? m_list->empty() : !m_hasItems;
}

void LineBlock::Clear() {
    if (m_list)
        m_list->clear();
    else
        Reset();
}

void LineBlock::Reset() {
    m_hasItems = false;
    m_shared = SharedText();
    m_own.reset();
    m_text = std::string_view();
}

void LineBlock::Append(LineBlock&& items) {
    if (items.Empty()) return;
    if (!m_list && !items.m_list && Empty()) {
        Take(items);
        return;
    }
    if (!m_list && (items.m_list || !MayStartWith(items.m_text))) List();
    if (m_list) {
        items.MoveItemsTo(*m_list, m_list->end());
        return;
    }
    std::string& own = Own();
    own += kCrLf;
    own += items.m_text;
    ShowOwn();
}

void LineBlock::Prepend(LineBlock&& items) {
    if (items.Empty()) return;
    if (!m_list && !items.m_list && Empty()) {
        Take(items);
        return;
    }
    if (!m_list && (items.m_list || !MayStartWith(m_text))) List();
    if (m_list) {
        items.MoveItemsTo(*m_list, m_list->begin());
        return;
    }
    std::string joined(items.m_text);
    joined += kCrLf;
    Own().insert(0, joined);
    ShowOwn();
}

void LineBlock::AppendItem(std::string_view item) {
    if (!m_list && !CanHold(item)) List();
    if (m_list) {
        m_list->emplace_back(item);
        return;
    }
    std::string& own = Own();
    if (m_hasItems) own += kCrLf;
    own += item;
    m_hasItems = true;
    ShowOwn();
}

// Where the item that starts at from ends in the text: at the CR LF that ends it, or the end.
std::size_t LineBlock::ItemEnd(std::size_t from) const {
    for (std::size_t at = m_text.find(kCrLf, from); at != std::string_view::npos; at = m_text.find(kCrLf, at + 2))
        if (MayStartWith(m_text.substr(at + 2))) return at;
    return m_text.size();
}

// Whether text can follow a CR LF as the start of the next item.
bool LineBlock::MayStartWith(std::string_view text) const {
    return m_kind == Kind::Lines || text.empty() || !isBlank(text.front());
}

// Whether item, put anywhere in the block, reads back as that one item.
bool LineBlock::CanHold(std::string_view item) const {
    if (!MayStartWith(item)) return false;
    for (std::size_t at = item.find(kCrLf); at != std::string_view::npos; at = item.find(kCrLf, at + 2))
        if (MayStartWith(item.substr(at + 2))) return false;
    return true;
}

// The block's text as its own string, to be changed and then shown again with ShowOwn.
std::string& LineBlock::Own() {
    if (!m_own) {
        m_own = std::make_unique<std::string>(m_text);
        m_shared = SharedText();
    }
    return *m_own;
}

void LineBlock::ShowOwn() {
    m_text = *m_own;
}
