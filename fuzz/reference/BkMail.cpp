// REFERENCE ONLY, frozen: the mail model as it stood before a part's lines were kept as blocks of
// text, kept unchanged so that the comparing fuzz target can check that the model in mail/ still
// behaves as this one did. Never linked into the plug-in; never edit it to follow mail/.
// BkMail: reading a mail text into header entries, lines and parts, and writing it back.
#include "reference/BkMail.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "reference/AsciiCase.h"
#include "reference/tokenizer.h"

namespace reference {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kFirstRoom = 65536;
constexpr std::size_t kMoreRoom = 65535;
constexpr std::size_t kPieceMargin = 10;

// Room for a piece is made before it is written: when the text, the piece and a margin do not
// fit, the room grows by all that plus a fixed amount, so that it at least doubles and a large
// mail is written with few reallocations.
void makeRoom(std::string& out, std::size_t piece) {
    const std::size_t needed = out.size() + piece + kPieceMargin;
    if (needed > out.capacity()) out.reserve(out.capacity() + needed + kMoreRoom);
}

void writeLineAfterBreak(std::string& out, std::string_view line) {
    makeRoom(out, kCrLf.size() + line.size());
    out += kCrLf;
    out += line;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A continuation line of a folded header field.
bool startsWithBlank(std::string_view line) {
    return !line.empty() && isBlank(line.front());
}

bool isParameterSeparator(char c) {
    return c == '\t' || c == ' ' || c == ';' || c == '\r' || c == '\n';
}

// A delimiter line of boundary: "--" and the boundary at its start, whatever follows.
bool isDelimiter(std::string_view line, std::string_view boundary) {
    return line.size() >= boundary.size() + 2 && line.starts_with("--") && line.substr(2).starts_with(boundary);
}

bool isClosingDelimiter(std::string_view line, std::string_view boundary) {
    return isDelimiter(line, boundary) && line.substr(2 + boundary.size()).starts_with("--");
}

// An entry whose field name is name: the name, without regard to case, then the colon.
bool hasFieldName(std::string_view entry, std::string_view name) {
    return ascii::StartsWithNoCase(entry, name) && entry.size() > name.size() && entry[name.size()] == ':';
}

// The line reader of a body counts how deep the bodies it reads are nested.
class NestingLevel final {
public:
    explicit NestingLevel(LineReader& reader) : m_depth(++reader.Nesting()), m_reader(reader) {}
    ~NestingLevel() { --m_reader.Nesting(); }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool MaySplit() const { return m_depth <= BkMail::kMaxNesting; }

private:
    unsigned m_depth;
    LineReader& m_reader;
};

BkMail::Lines linesOf(const std::string& text) {
    BkMail::Lines lines;
    for (LineReader current(text), end; current != end; ++current) lines.emplace_back(current.View());
    return lines;
}

void prependAll(BkMail::Lines& to, BkMail::Lines lines) {
    to.insert(to.begin(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void appendAll(BkMail::Lines& to, BkMail::Lines lines) {
    to.insert(to.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace

void BkMail::Read(LineReader& current, const LineReader& end, const std::string& parentBoundary) {
    ReadHeaders(current, end);
    ReadBody(current, end, parentBoundary);
}

void BkMail::Parse(const std::string& text, const std::string& parentBoundary) {
    LineReader current(text);
    const LineReader end;
    Read(current, end, parentBoundary);
}

std::string BkMail::ToString() const {
    std::string out;
    out.reserve(kFirstRoom);
    WriteTo(out);
    return out;
}

// The whole tree is written into one text. The mails whose parts are being written are kept on
// an explicit stack, each with the next part to write, so that deep trees nest no calls.
void BkMail::WriteTo(std::string& out) const {
    struct Open {
        const BkMail* mail;
        const BkMail* nextPart;
    };
    std::vector<Open> open;
    WriteHead(out);
    if (FirstPart() != nullptr) open.push_back({this, FirstPart()});
    while (!open.empty()) {
        const Open top = open.back();
        if (top.nextPart == nullptr) {
            top.mail->WriteClosing(out);
            open.pop_back();
            continue;
        }
        const BkMail& part = *top.nextPart;
        open.back().nextPart = part.NextPart();
        top.mail->WriteOpening(out, part);
        part.WriteHead(out);
        if (part.FirstPart() != nullptr) open.push_back({&part, part.FirstPart()});
    }
}

void BkMail::WriteHead(std::string& out) const {
    for (const std::string& entry : m_headers) {
        makeRoom(out, entry.size() + kCrLf.size());
        out += entry;
        out += kCrLf;
    }
    for (const std::string& line : m_bodyLines) writeLineAfterBreak(out, line);
}

void BkMail::WriteOpening(std::string& out, const BkMail& part) const {
    const std::string_view read = part.Multipart().OpeningLine().For(Boundary());
    makeRoom(out, Boundary().size() + read.size() + 2 * kCrLf.size() + 2);
    out += kCrLf;
    if (!read.empty()) {
        out += read;
    } else {
        out += "--";
        out += Boundary();
    }
    out += kCrLf;
}

void BkMail::WriteClosing(std::string& out) const {
    const std::string_view read = m_multipart.ClosingLine().For(Boundary());
    if (!read.empty())
        writeLineAfterBreak(out, read);
    else
        writeLineAfterBreak(out, "--" + Boundary() + "--");
    if (!m_epilogueLines.empty()) {
        for (const std::string& line : m_epilogueLines) writeLineAfterBreak(out, line);
    } else if (m_multipart.BreakAfterClosing()) {
        makeRoom(out, kCrLf.size());
        out += kCrLf;
    }
}

BkMail* BkMail::FirstPart() const {
    return m_multipart.FirstPart();
}

BkMail* BkMail::NextPart() const {
    return m_multipart.NextPart();
}

BkMail* BkMail::SetFirstPart(BkMail* part) {
    return m_multipart.SetFirstPart(part);
}

BkMail* BkMail::AppendPart(BkMail* part) {
    return m_multipart.AppendPart(part);
}

BkMail* BkMail::SetNextPart(BkMail* part) {
    return m_multipart.SetNextPart(part);
}

const std::string& BkMail::ContentType() const {
    return m_multipart.ContentType();
}

const std::string& BkMail::ContentSubtype() const {
    return m_multipart.ContentSubtype();
}

const std::string& BkMail::Boundary() const {
    return m_multipart.Boundary();
}

bool BkMail::IsContentType(const std::string& type, const std::string& subtype) const {
    return ContentType() == type && ContentSubtype() == subtype;
}

BkMail::Position BkMail::FindParts(const std::string& type, const std::string& subtype, unsigned walk) {
    return m_multipart.FindParts(this, type, subtype, walk);
}

BkMail::Position BkMail::FoundPartsEnd() const {
    return m_multipart.FoundPartsEnd();
}

std::string BkMail::GetHeader(const std::string& name) const {
    const auto found = std::find_if(m_headers.begin(), m_headers.end(), [&](const std::string& entry) {
        return hasFieldName(entry, name) && entry.size() > name.size() + 1;
    });
    if (found == m_headers.end()) return "";
    const std::size_t value = found->find_first_not_of("\t \r\n", name.size() + 1);
    return value == std::string::npos ? "" : found->substr(value);
}

void BkMail::SetHeader(const std::string& name, const std::string& value) {
    const std::string entry = name + ": " + value;
    OnHeaderLine(entry);
    const auto found = std::find_if(m_headers.begin(), m_headers.end(),
                                    [&](const std::string& e) { return hasFieldName(e, name); });
    if (found == m_headers.end())
        m_headers.push_back(entry);
    else if (value.empty())
        m_headers.erase(found);
    else
        *found = entry;
}

BkMail::Lines BkMail::HeaderFieldsOf(const std::string& text) {
    Lines fields;
    LineReader current(text);
    const LineReader end;
    while (current != end) {
        std::string field = ReadHeaderLine(current, end);
        if (field.empty()) break;
        fields.push_back(std::move(field));
    }
    return fields;
}

void BkMail::PrependHeaders(const std::string& text) {
    prependAll(m_headers, HeaderFieldsOf(text));
}

void BkMail::AppendHeaders(const std::string& text) {
    appendAll(m_headers, HeaderFieldsOf(text));
}

void BkMail::ClearHeaders() {
    m_headers.clear();
}

void BkMail::PrependBody(const std::string& text) {
    prependAll(m_bodyLines, linesOf(text));
}

void BkMail::AppendBody(const std::string& text) {
    appendAll(m_bodyLines, linesOf(text));
}

void BkMail::ClearBody() {
    m_bodyLines.clear();
}

void BkMail::PrependEpilogue(const std::string& text) {
    prependAll(m_epilogueLines, linesOf(text));
}

void BkMail::AppendEpilogue(const std::string& text) {
    appendAll(m_epilogueLines, linesOf(text));
}

void BkMail::ClearEpilogue() {
    m_epilogueLines.clear();
}

BkMail* BkMail::BodyAsMail() const {
    const std::string text = ToString();
    const std::size_t blank = text.find("\r\n\r\n");
    if (blank == std::string::npos || blank + 4 == text.size()) return nullptr;
    auto body = std::make_unique<BkMail>();
    body->Parse(text.substr(blank + 4), "");
    return body.release();
}

BkMail::Lines* BkMail::Headers() {
    return &m_headers;
}

BkMail::Lines* BkMail::BodyLines() {
    return &m_bodyLines;
}

BkMail::Lines* BkMail::EpilogueLines() {
    return &m_epilogueLines;
}

BkMail* BkMail::Create() const {
    return new BkMail;
}

void BkMail::ReadHeaders(LineReader& current, const LineReader& end) {
    m_headers.clear();
    while (current != end) {
        std::string entry = ReadHeaderLine(current, end);
        if (entry.empty()) return;
        m_headers.push_back(std::move(entry));
        OnHeaderLine(m_headers.back());
    }
}

void BkMail::ReadBody(LineReader& current, const LineReader& end, const std::string& parentBoundary) {
    const NestingLevel level(current);
    const std::string own = Boundary();
    bool split = !own.empty() && level.MaySplit();
    bool inPreamble = true;
    bool closed = false;
    m_bodyLines.clear();
    m_epilogueLines.clear();
    m_multipart.ForgetClosing();
    BkMail* last = FirstPart();
    while (last != nullptr && last->NextPart() != nullptr) last = last->NextPart();

    while (current != end) {
        const std::string_view line = current.View();
        // Every boundary line starts with "--", so the other lines, nearly all of a mail, need
        // no comparison with the boundaries.
        if (line.starts_with("--")) {
            if (split && isClosingDelimiter(line, own)) {
                split = false;
                // With no part to close, the line stays body text: a mail without parts writes no
                // closing line and no epilogue, so they would be lost.
                if (last != nullptr) {
                    m_multipart.SetClosingLine(DelimiterLine(line, own.size()));
                    inPreamble = false;
                    closed = true;
                    ++current;
                    continue;
                }
            } else if (split && isDelimiter(line, own)) {
                std::unique_ptr<BkMail> part(Create());
                part->Multipart().SetOpeningLine(DelimiterLine(line, own.size()));
                last = last == nullptr ? SetFirstPart(part.release()) : last->SetNextPart(part.release());
                ++current;
                last->Read(current, end, own);
                continue;
            }
            if (!parentBoundary.empty() && isDelimiter(line, parentBoundary)) break;
        }
        (inPreamble ? m_bodyLines : m_epilogueLines).emplace_back(line);
        ++current;
    }
    m_multipart.SetBreakAfterClosing(!closed || !m_epilogueLines.empty());
}

// A header field with its continuation lines, joined by CR LF. An empty line ends the header
// block and is taken alone: a body that begins with a blank is body, not a continuation.
std::string BkMail::ReadHeaderLine(LineReader& current, const LineReader& end) {
    std::string entry(current.View());
    ++current;
    if (entry.empty()) return entry;
    while (current != end && startsWithBlank(current.View())) {
        entry += kCrLf;
        entry += current.View();
        ++current;
    }
    return entry;
}

void BkMail::OnHeaderLine(const std::string& line) {
    static const std::string kName = "Content-Type:";
    if (!ascii::StartsWithNoCase(line, kName)) return;
    // A field may be folded right after its colon (RFC 5322, section 3.2.2): the type begins after
    // the folding white space.
    const std::size_t start = std::min(line.find_first_not_of("\t \r\n", kName.size()), line.size());
    const std::size_t nul = line.find('\0', start);
    tokenizer words(line.substr(start, nul == std::string::npos ? std::string::npos : nul - start), "/ \t");
    m_multipart.SetContentType(*words);
    m_multipart.SetContentSubtype(*words.NextWith("; \r\n\t"));
    const std::string parameters = *words.NextWith("");
    std::string name;
    std::string value;
    for (auto pos = parameters.cbegin(); NextParameter(pos, parameters.cend(), name, value);)
        if (ascii::EqualNoCase(name, "boundary")) m_multipart.SetBoundary(value);
}

bool BkMail::NextParameter(std::string::const_iterator& pos, std::string::const_iterator end, std::string& name,
                           std::string& value) const {
    const auto start = std::find_if_not(pos, end, isParameterSeparator);
    const auto equals = std::find(start, end, '=');
    if (equals == end) return false;
    name.assign(start, equals);
    auto valueStart = std::find_if_not(equals + 1, end, isParameterSeparator);
    if (valueStart == end) return false;
    std::string::const_iterator stop;
    if (*valueStart == '"') {
        ++valueStart;
        stop = std::find(valueStart, end, '"');
    } else {
        stop = std::find_if(valueStart, end, isParameterSeparator);
    }
    value.assign(valueStart, stop);
    pos = stop == end ? end : std::find_if_not(stop + 1, end, isParameterSeparator);
    return true;
}

}  // namespace reference
