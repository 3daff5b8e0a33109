// The Content-Type scan and the parameter scan of the mail model against a reading of the same
// rules written with indexes, as plainly as they can be stated.
#include "ContentTypeScan.h"

#include <optional>

#include "mail/BkMail.h"

namespace {

constexpr std::size_t kNone = std::string::npos;
constexpr std::string_view kName = "Content-Type:";
constexpr std::string_view kParameterSeparators = "\t ;\r\n";

bool isIn(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// The first index at or after from whose character is (or is not) in set; kNone when none is.
std::size_t firstIn(std::string_view text, std::size_t from, std::string_view set, bool in) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (isIn(text[i], set) == in) return i;
    return kNone;
}

// The header value tokenizer, step by step: a token ends at a separator of the set in force, and
// once there is no token left the last one stays.
class PlainTokenizer {
public:
    PlainTokenizer(std::string text, std::string separators) : m_text(std::move(text)), m_separators(std::move(separators)) {
        takeTokenAt(firstIn(m_text, 0, m_separators, false));
    }
    const std::string& token() const { return m_token; }
    // The separators that end the last token are skipped, then the new set ends the next one.
    void nextWith(const std::string& separators) {
        if (m_end == kNone) {
            m_separators = separators;
            return;
        }
        const std::size_t start = firstIn(m_text, m_end, m_separators, false);
        if (start != kNone) m_separators = separators;
        takeTokenAt(start);
    }

private:
    void takeTokenAt(std::size_t start) {
        if (start == kNone) {
            m_token.clear();
            m_end = kNone;
            return;
        }
        m_end = m_separators.empty() ? kNone : firstIn(m_text, start, m_separators, true);
        m_token = m_text.substr(start, m_end == kNone ? kNone : m_end - start);
    }

    std::string m_text;
    std::string m_separators;
    std::string m_token;
    std::size_t m_end = 0;
};

struct Parameter {
    std::string name;
    std::string value;
    std::size_t next = 0;  // where the scan goes on
};

// One name=value parameter from pos; none when no further one is there (name may be set then).
std::optional<Parameter> plainParameter(std::string_view text, std::size_t pos, std::string& name) {
    const std::size_t start = firstIn(text, pos, kParameterSeparators, false);
    const std::size_t equals = start == kNone ? kNone : text.find('=', start);
    if (equals == kNone) return std::nullopt;
    name = std::string(text.substr(start, equals - start));
    std::size_t valueStart = firstIn(text, equals + 1, kParameterSeparators, false);
    if (valueStart == kNone) return std::nullopt;
    std::size_t stop;
    if (text[valueStart] == '"') {
        ++valueStart;
        stop = text.find('"', valueStart);
    } else {
        stop = firstIn(text, valueStart, kParameterSeparators, true);
    }
    Parameter found{name, std::string(text.substr(valueStart, stop == kNone ? kNone : stop - valueStart)), text.size()};
    if (stop != kNone) {
        const std::size_t next = firstIn(text, stop + 1, kParameterSeparators, false);
        found.next = next == kNone ? text.size() : next;
    }
    return found;
}

bool startsWithNoCase(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(line[i]) != lower(prefix[i])) return false;
    }
    return true;
}

struct Scanned {
    std::string type;
    std::string subtype;
    std::string boundary;
};

// The Content-Type scan of one line over a mail whose words and boundary were those of before.
Scanned plainScan(const std::string& line, Scanned before) {
    if (!startsWithNoCase(line, kName)) return before;
    // Folding white space right after the colon comes before the type.
    std::size_t start = firstIn(line, kName.size(), "\t \r\n", false);
    if (start == kNone) start = line.size();
    std::string value = line.substr(start);
    value = value.substr(0, value.find('\0'));
    PlainTokenizer words(value, "/ \t");
    before.type = words.token();
    words.nextWith("; \r\n\t");
    before.subtype = words.token();
    words.nextWith("");
    const std::string parameters = words.token();
    std::string name;
    std::size_t pos = 0;
    while (const auto parameter = plainParameter(parameters, pos, name)) {
        if (startsWithNoCase(parameter->name, "boundary") && parameter->name.size() == 8) before.boundary = parameter->value;
        pos = parameter->next;
    }
    return before;
}

std::string scanFault(const std::string& line) {
    const Scanned before{"before", "before", "before-boundary"};
    BkMail mail;
    mail.Multipart().SetContentType(before.type);
    mail.Multipart().SetContentSubtype(before.subtype);
    mail.Multipart().SetBoundary(before.boundary);
    mail.OnHeaderLine(line);
    const Scanned expected = plainScan(line, before);
    if (mail.ContentType() != expected.type) return "another type: " + mail.ContentType();
    if (mail.ContentSubtype() != expected.subtype) return "another subtype: " + mail.ContentSubtype();
    if (mail.Boundary() != expected.boundary) return "another boundary: " + mail.Boundary();
    return "";
}

// NextParameter over the value as a whole: the same parameters, each pos forward and inside.
std::string parameterFault(const std::string& text) {
    const BkMail mail;
    std::string name = "unset", value = "unset", plainName = "unset";
    auto pos = text.cbegin();
    for (std::size_t plainPos = 0, n = 0; n <= text.size(); ++n) {
        const auto before = pos;
        const bool found = mail.NextParameter(pos, text.cend(), name, value);
        const auto expected = plainParameter(text, plainPos, plainName);
        if (found != expected.has_value()) return "parameter " + std::to_string(n) + " found by one scan only";
        if (name != plainName) return "parameter " + std::to_string(n) + " has another name";
        if (!found) return pos == before ? "" : "pos moved without a parameter";
        if (value != expected->value) return "parameter " + std::to_string(n) + " has another value";
        if (pos <= before || pos > text.cend()) return "pos did not move forward inside the value";
        if (static_cast<std::size_t>(pos - text.cbegin()) != expected->next) return "pos at another place";
        plainPos = expected->next;
    }
    return "more parameters than bytes";
}

}  // namespace

std::string ContentTypeScanFault(std::string_view input) {
    if (input.empty()) return "";
    const std::string rest(input.substr(1));
    std::string line;
    switch (static_cast<unsigned char>(input.front()) % 3) {
        case 0: line = std::string(kName) + rest; break;
        case 1: line = "cONTENT-tYPE:" + rest; break;
        default: line = rest; break;
    }
    std::string fault = scanFault(line);
    if (fault.empty()) fault = scanFault("Content-Type: " + rest);
    if (fault.empty()) fault = parameterFault(rest);
    return fault;
}
