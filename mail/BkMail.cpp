// BkMail: reading a mail text into blocks of header entries and lines and into parts, and writing
// it back.
#include "mail/BkMail.h"

#include <algorithm>
#include <istream>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "mail/AsciiCase.h"
#include "mail/TextRoom.h"
#include "mail/tokenizer.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";
void writeLineAfterBreak(TextSink& out, std::string_view line) {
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

// The lines a body reader passes from one boundary line to the next, taken as one block of the
// text. Only the lines that begin with "--" are looked at one by one: every boundary line does.
class LineRun final {
public:
    explicit LineRun(const LineReader& start) : m_begin(start.Offset()) {}

    // Passes the lines up to the next one that begins with "--", or to the end.
    void SkipToDashes(LineReader& current) { m_onlyCrLf &= current.SkipToLineStartingWith("--"); }
    // Passes the current line.
    void Pass(LineReader& current) {
        m_onlyCrLf &= current.BreakIsCrLf();
        ++current;
    }
    void PassAll(LineReader& current, const LineReader& end) {
        for (SkipToDashes(current); current != end; SkipToDashes(current)) Pass(current);
    }
    // The lines passed, and a new run from where current stands.
    LineBlock Take(const LineReader& current) {
        LineBlock lines(LineBlock::Kind::Lines);
        if (current.Offset() != m_begin) lines.Assign(current.Text(), m_begin, current.PreviousLineEnd(), m_onlyCrLf);
        m_begin = current.Offset();
        m_onlyCrLf = true;
        return lines;
    }

private:
    std::size_t m_begin;
    bool m_onlyCrLf = true;
};

// Appends the rest of buffer to text; true when its end was reached. What the buffer holds is
// taken in one copy, and only an empty buffer is asked character by character for more, so that
// a failure of the buffer leaves exactly what was read before it.
bool readRest(std::streambuf& buffer, std::string& text) {
    for (;;) {
        if (const std::streamsize waiting = buffer.in_avail(); waiting > 0) {
            const std::size_t size = text.size();
            ReserveText(text, size + static_cast<std::size_t>(waiting));
            text.resize(size + static_cast<std::size_t>(waiting));
            text.resize(size + static_cast<std::size_t>(buffer.sgetn(text.data() + size, waiting)));
            continue;
        }
        const int c = buffer.sbumpc();
        if (c == std::char_traits<char>::eof()) return true;
        text += std::char_traits<char>::to_char_type(c);
    }
}

template <class Text>
LineBlock linesOf(Text text) {
    LineReader current(std::move(text));
    const LineReader end;
    LineRun run(current);
    run.PassAll(current, end);
    return run.Take(current);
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

void BkMail::Parse(std::string&& text, const std::string& parentBoundary) {
    LineReader current(std::move(text));
    const LineReader end;
    Read(current, end, parentBoundary);
}

void BkMail::Parse(SharedText text, const std::string& parentBoundary) {
    LineReader current(std::move(text));
    const LineReader end;
    Read(current, end, parentBoundary);
}

// The text is measured first, so that it is written into room made once: a large mail is then
// neither copied as its text grows nor faulted in page by page.
std::string BkMail::ToString() const {
    return ToString(std::string());
}

// A room too small is given back before new room is taken.
std::string BkMail::ToString(std::string room) const {
    const std::size_t size = WrittenSize();
    room.clear();
    if (room.capacity() < size) {
        std::string().swap(room);
        ReserveText(room, size);
    }
    TextSink write(room);
    WriteTo(write);
    return room;
}

std::size_t BkMail::WrittenSize() const {
    TextSink measure;
    WriteTo(measure);
    return measure.Size();
}

bool BkMail::WritesAs(std::string_view text) const {
    std::size_t at = 0;
    bool same = true;
    ReadPieces([&](std::string_view piece) {
        same = same && at <= text.size() && text.substr(at, piece.size()) == piece;
        at += piece.size();
    });
    return same && at == text.size();
}

void BkMail::ReadPieces(const std::function<void(std::string_view)>& reader) const {
    TextSink read(reader);
    WriteTo(read);
}

std::string BkMail::HeaderText() const {
    std::string text;
    TextSink write(text);
    WriteFields(write);
    return text;
}

void BkMail::ReleaseUnusedText() {
    std::vector<LineBlock*> blocks;
    std::vector<BkMail*> open{this};
    while (!open.empty()) {
        BkMail* mail = open.back();
        open.pop_back();
        blocks.insert(blocks.end(), {&mail->m_headers, &mail->m_bodyLines, &mail->m_epilogueLines});
        for (BkMail* part = mail->FirstPart(); part != nullptr; part = part->NextPart()) open.push_back(part);
    }
    LineBlock::CopySmallRanges(blocks);
}

std::optional<std::string_view> BkMail::BodyRun() const {
    if (FirstPart() != nullptr) return std::nullopt;
    std::optional<std::string_view> run;
    unsigned runs = 0;
    m_bodyLines.ForEachRun([&](std::string_view lines) {
        run = lines;
        ++runs;
    });
    if (runs != 1) return std::nullopt;
    return run;
}

// The whole tree is written into one text. The mails whose parts are being written are kept on
// an explicit stack, each with the next part to write, so that deep trees nest no calls.
void BkMail::WriteTo(TextSink& out) const {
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

void BkMail::WriteFields(TextSink& out) const {
    m_headers.ForEachRun([&](std::string_view entries) {
        out += entries;
        out += kCrLf;
    });
}

void BkMail::WriteHead(TextSink& out) const {
    WriteFields(out);
    m_bodyLines.ForEachRun([&](std::string_view lines) { writeLineAfterBreak(out, lines); });
}

void BkMail::WriteOpening(TextSink& out, const BkMail& part) const {
    const std::string_view read = part.Multipart().OpeningLine().For(Boundary());
    out += kCrLf;
    if (!read.empty()) {
        out += read;
    } else {
        out += "--";
        out += Boundary();
    }
    out += kCrLf;
}

void BkMail::WriteClosing(TextSink& out) const {
    const std::string_view read = m_multipart.ClosingLine().For(Boundary());
    if (!read.empty())
        writeLineAfterBreak(out, read);
    else
        writeLineAfterBreak(out, "--" + Boundary() + "--");
    if (!m_epilogueLines.Empty()) {
        m_epilogueLines.ForEachRun([&](std::string_view lines) { writeLineAfterBreak(out, lines); });
    } else if (m_multipart.BreakAfterClosing()) {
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
    const auto found = m_headers.FindFirst([&](std::string_view entry) {
        return hasFieldName(entry, name) && entry.size() > name.size() + 1;
    });
    if (!found) return "";
    const std::size_t value = found->find_first_not_of("\t \r\n", name.size() + 1);
    return value == std::string::npos ? "" : std::string(found->substr(value));
}

void BkMail::SetHeader(const std::string& name, const std::string& value) {
    const std::string entry = name + ": " + value;
    OnHeaderLine(entry);
    const auto named = [&](std::string_view e) { return hasFieldName(e, name); };
    if (!m_headers.ReplaceFirst(named, value.empty() ? nullptr : &entry)) m_headers.AppendItem(entry);
}

// The fields of the header block that current stands on, as one block of the text; each is passed
// to OnHeaderLine when scan is set. Current is left on the line after the empty line that ends
// the block.
LineBlock BkMail::ReadFields(LineReader& current, const LineReader& end, bool scan) {
    const std::size_t begin = current.Offset();
    std::size_t stop = begin;
    // The size of the fields joined by CR LF, which is that of the text they were read from when
    // all its line breaks are CR LF.
    std::size_t joined = 0;
    bool any = false;
    while (current != end) {
        const std::string field = ReadHeaderLine(current, end);
        if (field.empty()) break;
        joined += (any ? kCrLf.size() : 0) + field.size();
        any = true;
        stop = current.PreviousLineEnd();
        if (scan) OnHeaderLine(field);
    }
    LineBlock fields(LineBlock::Kind::Fields);
    if (any) fields.Assign(current.Text(), begin, stop, stop - begin == joined);
    return fields;
}

LineBlock BkMail::FieldsOf(const std::string& text) {
    LineReader current(text);
    const LineReader end;
    return ReadFields(current, end, false);
}

void BkMail::PrependHeaders(const std::string& text) {
    m_headers.Prepend(FieldsOf(text));
}

void BkMail::AppendHeaders(const std::string& text) {
    m_headers.Append(FieldsOf(text));
}

void BkMail::ClearHeaders() {
    m_headers.Clear();
}

void BkMail::PrependBody(std::string text) {
    m_bodyLines.Prepend(linesOf(std::move(text)));
}

void BkMail::AppendBody(std::string text) {
    m_bodyLines.Append(linesOf(std::move(text)));
}

void BkMail::AppendBody(SharedText text) {
    m_bodyLines.Append(linesOf(std::move(text)));
}

void BkMail::ClearBody() {
    m_bodyLines.Clear();
}

void BkMail::PrependEpilogue(std::string text) {
    m_epilogueLines.Prepend(linesOf(std::move(text)));
}

void BkMail::AppendEpilogue(std::string text) {
    m_epilogueLines.Append(linesOf(std::move(text)));
}

void BkMail::ClearEpilogue() {
    m_epilogueLines.Clear();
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
    return &m_headers.List();
}

BkMail::Lines* BkMail::BodyLines() {
    return &m_bodyLines.List();
}

BkMail::Lines* BkMail::EpilogueLines() {
    return &m_epilogueLines.List();
}

BkMail* BkMail::Create() const {
    return new BkMail;
}

void BkMail::ReadHeaders(LineReader& current, const LineReader& end) {
    m_headers.Clear();
    m_headers.Append(ReadFields(current, end, true));
}

void BkMail::ReadBody(LineReader& current, const LineReader& end, const std::string& parentBoundary) {
    const NestingLevel level(current);
    const std::string own = Boundary();
    bool split = !own.empty() && level.MaySplit();
    bool closed = false;
    m_bodyLines.Clear();
    m_epilogueLines.Clear();
    m_multipart.ForgetClosing();
    BkMail* last = FirstPart();
    while (last != nullptr && last->NextPart() != nullptr) last = last->NextPart();

    // The preamble, and after the closing line the epilogue.
    LineBlock* lines = &m_bodyLines;
    LineRun run(current);
    // Every boundary line starts with "--", so the other lines, nearly all of a mail, are passed
    // without a look.
    for (run.SkipToDashes(current); current != end; run.SkipToDashes(current)) {
        const std::string_view line = current.View();
        if (split && isClosingDelimiter(line, own)) {
            split = false;
            // With no part to close, the line stays body text: a mail without parts writes no
            // closing line and no epilogue, so they would be lost.
            if (last != nullptr) {
                lines->Append(run.Take(current));
                lines = &m_epilogueLines;
                m_multipart.SetClosingLine(DelimiterLine(line, own.size()));
                closed = true;
                ++current;
                run = LineRun(current);
                continue;
            }
        } else if (split && isDelimiter(line, own)) {
            lines->Append(run.Take(current));
            std::unique_ptr<BkMail> part(Create());
            part->Multipart().SetOpeningLine(DelimiterLine(line, own.size()));
            last = last == nullptr ? SetFirstPart(part.release()) : last->SetNextPart(part.release());
            ++current;
            last->Read(current, end, own);
            run = LineRun(current);
            continue;
        }
        if (!parentBoundary.empty() && isDelimiter(line, parentBoundary)) break;
        run.Pass(current);
    }
    lines->Append(run.Take(current));
    m_multipart.SetBreakAfterClosing(!closed || !m_epilogueLines.Empty());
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

std::istream& operator>>(std::istream& in, BkMail& mail) {
    std::string text;
    if (const std::istream::sentry ready(in); ready) {
        in.width(0);
        bool reachedEnd = false;
        try {
            reachedEnd = readRest(*in.rdbuf(), text);
        } catch (...) {
            // What was read stays; the stream tells that it is not the whole mail.
            try {
                in.setstate(std::ios::badbit);
            } catch (const std::ios::failure&) {
            }
        }
        if (reachedEnd) in.setstate(text.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
    }
    mail.Parse(std::move(text), "");
    return in;
}
