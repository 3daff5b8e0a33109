// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// BkMail: one MIME mail or part, kept as header entries and lines exactly as read, so that a mail
// with CR LF line ends is written back byte for byte; its part tree hangs from its multipart
// manager.
#pragma once

#include <string>
#include <vector>

#include "reference/BkMultipartManager.h"
#include "reference/LineReader.h"

namespace reference {

class BkMail {
public:
    using Lines = std::vector<std::string>;
    using Position = BkMultipartManager::Position;

    // The part search's walk that visits every part of a tree in document order.
    static constexpr unsigned WalkAll = 0x73;

    BkMail() = default;
    BkMail(const BkMail&) = delete;
    BkMail& operator=(const BkMail&) = delete;

    virtual ~BkMail() = default;
    virtual void Read(LineReader& current, const LineReader& end, const std::string& parentBoundary);
    virtual void Parse(const std::string& text, const std::string& parentBoundary);
    virtual std::string ToString() const;
    virtual BkMail* FirstPart() const;
    virtual BkMail* NextPart() const;
    virtual BkMail* SetFirstPart(BkMail* part);
    virtual BkMail* AppendPart(BkMail* part);
    virtual BkMail* SetNextPart(BkMail* part);
    virtual const std::string& ContentType() const;
    virtual const std::string& ContentSubtype() const;
    virtual const std::string& Boundary() const;
    virtual bool IsContentType(const std::string& type, const std::string& subtype) const;
    virtual Position FindParts(const std::string& type, const std::string& subtype, unsigned walk);
    virtual Position FoundPartsEnd() const;
    virtual std::string GetHeader(const std::string& name) const;
    virtual void SetHeader(const std::string& name, const std::string& value);
    virtual void PrependHeaders(const std::string& text);
    virtual void AppendHeaders(const std::string& text);
    virtual void ClearHeaders();
    virtual void PrependBody(const std::string& text);
    virtual void AppendBody(const std::string& text);
    virtual void ClearBody();
    virtual void PrependEpilogue(const std::string& text);
    virtual void AppendEpilogue(const std::string& text);
    virtual void ClearEpilogue();
    // The caller owns the result; null when the mail's text has no body after its header block.
    virtual BkMail* BodyAsMail() const;
    virtual Lines* Headers();
    virtual Lines* BodyLines();
    virtual Lines* EpilogueLines();
    // The caller owns the result.
    virtual BkMail* Create() const;
    virtual void ReadHeaders(LineReader& current, const LineReader& end);
    virtual void ReadBody(LineReader& current, const LineReader& end, const std::string& parentBoundary);
    virtual std::string ReadHeaderLine(LineReader& current, const LineReader& end);
    virtual void OnHeaderLine(const std::string& line);
    virtual bool NextParameter(std::string::const_iterator& pos, std::string::const_iterator end,
                               std::string& name, std::string& value) const;

    BkMultipartManager& Multipart() { return m_multipart; }
    const BkMultipartManager& Multipart() const { return m_multipart; }

    // Body parts nested deeper than this are not split at their boundaries: their lines are kept
    // as body lines (and written back unchanged), which bounds the stack a hostile text can use.
    static constexpr unsigned kMaxNesting = 1000;

private:
    void WriteTo(std::string& out) const;
    void WriteHead(std::string& out) const;
    void WriteOpening(std::string& out, const BkMail& part) const;
    void WriteClosing(std::string& out) const;
    Lines HeaderFieldsOf(const std::string& text);

    Lines m_headers;
    Lines m_bodyLines;
    Lines m_epilogueLines;
    BkMultipartManager m_multipart;
};

}  // namespace reference
