// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// BkMultipartManager: the multipart side of a mail: content type, subtype and boundary, the owned
// links of the part tree, the list of the last part search, and the delimiter lines as read.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reference/DelimiterLine.h"

namespace reference {

class BkMail;

class BkMultipartManager {
public:
    using FoundParts = std::vector<BkMail*>;
    using Position = FoundParts::const_iterator;

    BkMultipartManager() = default;
    BkMultipartManager(const BkMultipartManager&) = delete;
    BkMultipartManager& operator=(const BkMultipartManager&) = delete;

    // Deletes the first child and the next sibling with all they own, without recursion, so
    // that trees of any depth or length are released.
    virtual ~BkMultipartManager();
    virtual const std::string& ContentType() const;
    virtual const std::string& ContentSubtype() const;
    virtual const std::string& Boundary() const;
    virtual void SetContentType(const std::string& type);
    virtual void SetContentSubtype(const std::string& subtype);
    virtual void SetBoundary(const std::string& boundary);
    virtual Position FindParts(BkMail* start, const std::string& type, const std::string& subtype, unsigned walk);
    virtual Position FoundPartsEnd() const;
    virtual void CollectParts(BkMail* node, const std::string& type, const std::string& subtype, unsigned walk);

    BkMail* FirstPart() const { return m_firstPart; }
    BkMail* NextPart() const { return m_nextPart; }
    BkMail* SetFirstPart(BkMail* part);
    BkMail* AppendPart(BkMail* part);
    BkMail* SetNextPart(BkMail* part);

    // The delimiter lines as they stood in the text read: the line that opened this part and
    // the line that closed this mail's parts. A line is written as read only while the boundary
    // is the one it was read with; otherwise, and for parts built in memory, the plain delimiter
    // is written.
    const DelimiterLine& OpeningLine() const { return m_openingLine; }
    void SetOpeningLine(DelimiterLine line) { m_openingLine = std::move(line); }
    const DelimiterLine& ClosingLine() const { return m_closingLine; }
    void SetClosingLine(DelimiterLine line) { m_closingLine = std::move(line); }
    // False when the text read had no line break of its own after the closing line (the text
    // ended there, or the enclosing boundary followed at once); the written text then adds none.
    bool BreakAfterClosing() const { return m_breakAfterClosing; }
    void SetBreakAfterClosing(bool brk) { m_breakAfterClosing = brk; }
    void ForgetClosing();

private:
    static void Release(BkMail* chain);

    std::string m_mediaType;
    std::string m_mediaSubtype;
    std::string m_boundaryParam;
    BkMail* m_firstPart = nullptr;
    BkMail* m_nextPart = nullptr;
    FoundParts m_foundParts;
    DelimiterLine m_openingLine;
    DelimiterLine m_closingLine;
    bool m_breakAfterClosing = true;
};

}  // namespace reference
