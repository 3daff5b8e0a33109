// BkMail: one MIME mail or part, kept as header entries and lines exactly as read, so that a mail
// with CR LF line ends is written back byte for byte; its part tree hangs from its multipart
// manager. The entries and lines are held as blocks of the text read until they are asked for as
// lists (Headers, BodyLines, EpilogueLines).
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mail/BkMultipartManager.h"
#include "mail/LineBlock.h"
#include "mail/LineReader.h"
#include "mail/TextSink.h"

class BkMail {
public:
    using Lines = LineBlock::Lines;
    using Position = BkMultipartManager::Position;

    // The part search's walk that visits every part of a tree in document order.
    static constexpr unsigned WalkAll = 0x73;

    BkMail() = default;
    BkMail(const BkMail&) = delete;
    BkMail& operator=(const BkMail&) = delete;

    virtual ~BkMail() = default;
    virtual void Read(LineReader& current, const LineReader& end, const std::string& parentBoundary);
    virtual void Parse(const std::string& text, const std::string& parentBoundary);
    // The same for a text the caller is done with (std::move), which is taken over, not copied.
    void Parse(std::string&& text, const std::string& parentBoundary);
    // The same for a shared text, which the mail keeps ranges of: it must not change while the
    // mail holds them.
    void Parse(SharedText text, const std::string& parentBoundary);
    virtual std::string ToString() const;
    // The same written into room's memory where it holds the text (a large text already faulted
    // in that its owner is done with), else into new room.
    std::string ToString(std::string room) const;
    // The size of the text ToString would give; nothing is written.
    std::size_t WrittenSize() const;
    // Whether ToString would give exactly text; nothing is written.
    bool WritesAs(std::string_view text) const;
    // The text ToString would give, handed to reader piece by piece in order; nothing is written.
    void ReadPieces(const std::function<void(std::string_view)>& reader) const;
    // The header block as ToString writes it (up to the body, or to the end).
    std::string HeaderText() const;
    // What ToString writes after the header block, where that is one run of text held in place:
    // the body of a part without parts, its lines one block of text. None otherwise.
    std::optional<std::string_view> BodyRun() const;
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
    // The texts of body and epilogue lines are taken over, as Parse takes its text.
    virtual void PrependBody(std::string text);
    virtual void AppendBody(std::string text);
    // The same for a shared text, which the body keeps ranges of instead of a copy.
    void AppendBody(SharedText text);
    virtual void ClearBody();
    virtual void PrependEpilogue(std::string text);
    virtual void AppendEpilogue(std::string text);
    virtual void ClearEpilogue();
    // For a mail that parts were taken out of: where what the tree still holds of a text it was
    // read from is a small share of it, that is copied, so that the text can go.
    void ReleaseUnusedText();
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
    void WriteTo(TextSink& out) const;
    void WriteFields(TextSink& out) const;
    void WriteHead(TextSink& out) const;
    void WriteOpening(TextSink& out, const BkMail& part) const;
    void WriteClosing(TextSink& out) const;
    LineBlock ReadFields(LineReader& current, const LineReader& end, bool scan);
    LineBlock FieldsOf(const std::string& text);

    LineBlock m_headers{LineBlock::Kind::Fields};
    LineBlock m_bodyLines{LineBlock::Kind::Lines};
    LineBlock m_epilogueLines{LineBlock::Kind::Lines};
    BkMultipartManager m_multipart;
};

// Reads the rest of the stream, from its first character that is not white space (unless the
// stream skips none), as one mail. Sets the end state, and the fail state when no character was
// read; a failure of the stream's buffer while reading sets the bad state.
std::istream& operator>>(std::istream& in, BkMail& mail);
