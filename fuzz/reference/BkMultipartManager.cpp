// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// BkMultipartManager: the part tree of a mail, its release and its search.
#include "reference/BkMultipartManager.h"

#include <utility>

#include "reference/AsciiCase.h"
#include "reference/BkMail.h"

namespace reference {

namespace {
constexpr unsigned kDescend = 0x01;
constexpr unsigned kAcross = 0x02;
constexpr unsigned kFlip = 0x04;
constexpr unsigned kStopAcross = 0x08;
constexpr unsigned kDescendAlt = 0x40;
constexpr unsigned kAcrossAlt = 0x80;

bool matches(const BkMail& node, const std::string& type, const std::string& subtype) {
    return (type.empty() || ascii::EqualNoCase(type, node.ContentType())) &&
           (subtype.empty() || ascii::EqualNoCase(subtype, node.ContentSubtype()));
}
}

BkMultipartManager::~BkMultipartManager() {
    Release(std::exchange(m_firstPart, nullptr));
    Release(std::exchange(m_nextPart, nullptr));
}

// Each mail owns its first child and its next sibling, so deleting them one inside the other
// would nest calls as deep as the tree is deep and long. Seen as a binary tree (first child to the
// left, next sibling to the right), the tree is rotated until its root has no first child; then
// the root goes and its next sibling becomes the root. Every mail is deleted with no links left,
// in linear time and without allocating.
void BkMultipartManager::Release(BkMail* root) {
    while (root != nullptr) {
        BkMultipartManager& links = root->Multipart();
        if (BkMail* child = links.m_firstPart) {
            BkMultipartManager& childLinks = child->Multipart();
            links.m_firstPart = childLinks.m_nextPart;
            childLinks.m_nextPart = root;
            root = child;
        } else {
            BkMail* next = std::exchange(links.m_nextPart, nullptr);
            delete root;
            root = next;
        }
    }
}

const std::string& BkMultipartManager::ContentType() const {
    return m_mediaType;
}

const std::string& BkMultipartManager::ContentSubtype() const {
    return m_mediaSubtype;
}

const std::string& BkMultipartManager::Boundary() const {
    return m_boundaryParam;
}

void BkMultipartManager::SetContentType(const std::string& type) {
    m_mediaType = type;
}

void BkMultipartManager::SetContentSubtype(const std::string& subtype) {
    m_mediaSubtype = subtype;
}

void BkMultipartManager::SetBoundary(const std::string& boundary) {
    m_boundaryParam = boundary;
}

BkMultipartManager::Position BkMultipartManager::FindParts(BkMail* start, const std::string& type,
                                                           const std::string& subtype, unsigned walk) {
    m_foundParts.clear();
    CollectParts(start, type, subtype, walk);
    return m_foundParts.cbegin();
}

BkMultipartManager::Position BkMultipartManager::FoundPartsEnd() const {
    return m_foundParts.cend();
}

// The walk is depth first: a node, then its first child with everything below it, then (when the
// walk goes across) its next sibling. The nodes still to visit are kept on an explicit stack, the
// sibling below the child, so that neither depth nor length of the tree nests calls.
void BkMultipartManager::CollectParts(BkMail* node, const std::string& type, const std::string& subtype,
                                      unsigned walk) {
    std::vector<std::pair<BkMail*, unsigned>> pending;
    if (node != nullptr) pending.emplace_back(node, walk);
    while (!pending.empty()) {
        auto [mail, bits] = pending.back();
        pending.pop_back();
        if (matches(*mail, type, subtype)) m_foundParts.push_back(mail);
        BkMail* child = mail->FirstPart();
        BkMail* sibling = mail->NextPart();
        if (bits & (kDescend | kDescendAlt)) {
            if (child != nullptr && (bits & kFlip)) bits ^= kDescend | kDescendAlt;
            const unsigned childBits = bits;
            if ((bits & kAcross) && sibling != nullptr) {
                if (bits & kStopAcross) bits &= ~kAcross;
                pending.emplace_back(sibling, bits);
            }
            if (child != nullptr) pending.emplace_back(child, childBits);
        } else if ((bits & (kAcross | kAcrossAlt)) && sibling != nullptr) {
            if (bits & kFlip) bits ^= kAcross | kAcrossAlt;
            pending.emplace_back(sibling, bits);
        }
    }
}

BkMail* BkMultipartManager::SetFirstPart(BkMail* part) {
    Release(std::exchange(m_firstPart, part));
    return part;
}

BkMail* BkMultipartManager::AppendPart(BkMail* part) {
    if (m_firstPart == nullptr) return SetFirstPart(part);
    BkMail* last = m_firstPart;
    while (last->NextPart() != nullptr) last = last->NextPart();
    return last->SetNextPart(part);
}

BkMail* BkMultipartManager::SetNextPart(BkMail* part) {
    Release(std::exchange(m_nextPart, part));
    return part;
}

void BkMultipartManager::ForgetClosing() {
    m_closingLine = DelimiterLine();
    m_breakAfterClosing = true;
}

}  // namespace reference
