// Speed of the mail model: Parse, ToString and the round trip on generated multipart mails of
// growing size and part count, against a plain copy of the same bytes and against GMime parsing
// and writing them.
#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "mail/BkMail.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
constexpr int kLineLength = 76;

// Deterministic base64 text, 76 characters to a line.
class Base64Lines {
public:
    std::string Line() {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string line(kLineLength, 'A');
        for (char& c : line) {
            m_state = m_state * 6364136223846793005u + 1442695040888963407u;
            c = kAlphabet[(m_state >> 58) & 63];
        }
        return line;
    }

private:
    std::uint64_t m_state = 1;
};

// A mail of about bytes in leaves base64 parts, three multipart levels deep: a mixed top with
// leaves/20 related parts, each with 4 alternative parts of 5 leaves.
std::string nestedMail(std::size_t bytes, int leaves) {
    Base64Lines base64;
    const std::size_t linesPerLeaf = std::max<std::size_t>(1, bytes / static_cast<std::size_t>(leaves) / (kLineLength + 2));
    std::string text =
        "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: benchmark\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=top=\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n";
    text.reserve(bytes + bytes / 8);
    for (int g = 0; g < leaves / 20; ++g) {
        const std::string mid = "=mid" + std::to_string(g) + "=";
        text += "--=top=\r\nContent-Type: multipart/related; boundary=\"" + mid + "\"\r\n\r\n";
        for (int m = 0; m < 4; ++m) {
            const std::string in = "=in" + std::to_string(g) + "." + std::to_string(m) + "=";
            text += "--" + mid + "\r\nContent-Type: multipart/alternative; boundary=\"" + in + "\"\r\n\r\n";
            for (int l = 0; l < 5; ++l) {
                text += "--" + in +
                        "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
                for (std::size_t i = 0; i < linesPerLeaf; ++i) text += base64.Line() + "\r\n";
            }
            text += "--" + in + "--\r\n";
        }
        text += "--" + mid + "--\r\n";
    }
    return text + "--=top=--\r\n";
}

std::string longHeaderMail(std::size_t bytes) {
    return "From: alice@example.org\r\nX-Long: " + std::string(bytes, 'h') +
           "\r\nContent-Type: text/plain\r\n\r\nshort body\r\n";
}

// Mails are made once per argument set and kept for the whole run. Argument 1 is the size in
// MiB; argument 2 the part count, 0 for the mail with one long header line.
const std::string& mailFor(const benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> mails;
    const auto key = std::make_pair(state.range(0), state.range(1));
    auto found = mails.find(key);
    if (found == mails.end()) {
        const std::size_t bytes = static_cast<std::size_t>(key.first) * kMiB;
        found = mails.emplace(key, key.second == 0 ? longHeaderMail(bytes) : nestedMail(bytes, static_cast<int>(key.second))).first;
    }
    return found->second;
}

void countBytes(benchmark::State& state, const std::string& text) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void Copy(benchmark::State& state) {
    const std::string& text = mailFor(state);
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(copy.data());
    }
    countBytes(state, text);
}

void Parse(benchmark::State& state) {
    const std::string& text = mailFor(state);
    for (auto _ : state) {
        BkMail mail;
        mail.Parse(text, "");
        benchmark::DoNotOptimize(mail.FirstPart());
    }
    countBytes(state, text);
}

void ToString(benchmark::State& state) {
    const std::string& text = mailFor(state);
    BkMail mail;
    mail.Parse(text, "");
    if (mail.ToString() != text) state.SkipWithError("the mail is not written back byte for byte");
    for (auto _ : state) {
        std::string written = mail.ToString();
        benchmark::DoNotOptimize(written.data());
    }
    countBytes(state, text);
}

void RoundTrip(benchmark::State& state) {
    const std::string& text = mailFor(state);
    for (auto _ : state) {
        BkMail mail;
        mail.Parse(text, "");
        std::string written = mail.ToString();
        benchmark::DoNotOptimize(written.data());
    }
    countBytes(state, text);
}

struct GObjectUnref {
    void operator()(void* object) const { ::g_object_unref(object); }
};
using GMimeMessagePtr = std::unique_ptr<GMimeMessage, GObjectUnref>;
using GMimeStreamPtr = std::unique_ptr<GMimeStream, GObjectUnref>;

GMimeMessagePtr gmimeParse(const std::string& text) {
    const GMimeStreamPtr stream(::g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
    const std::unique_ptr<GMimeParser, GObjectUnref> parser(::g_mime_parser_new_with_stream(stream.get()));
    return GMimeMessagePtr(::g_mime_parser_construct_message(parser.get(), nullptr));
}

std::size_t gmimeWrite(GMimeMessage* message) {
    const GMimeStreamPtr out(::g_mime_stream_mem_new());
    return static_cast<std::size_t>(::g_mime_object_write_to_stream(GMIME_OBJECT(message), nullptr, out.get()));
}

void GMimeParse(benchmark::State& state) {
    const std::string& text = mailFor(state);
    for (auto _ : state) {
        GMimeMessagePtr message = gmimeParse(text);
        benchmark::DoNotOptimize(message.get());
    }
    countBytes(state, text);
}

void GMimeWrite(benchmark::State& state) {
    const std::string& text = mailFor(state);
    const GMimeMessagePtr message = gmimeParse(text);
    if (!message) state.SkipWithError("GMime read no message");
    for (auto _ : state) benchmark::DoNotOptimize(gmimeWrite(message.get()));
    countBytes(state, text);
}

void GMimeRoundTrip(benchmark::State& state) {
    const std::string& text = mailFor(state);
    for (auto _ : state) {
        GMimeMessagePtr message = gmimeParse(text);
        benchmark::DoNotOptimize(gmimeWrite(message.get()));
    }
    countBytes(state, text);
}

// Sizes 1, 4, 16 and 64 MiB in 200 parts; 800 and 3200 parts at 16 MiB; one 1 MiB header line.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"MiB", "parts"});
    for (std::int64_t mib : {1, 4, 16, 64}) b->Args({mib, 200});
    for (std::int64_t parts : {800, 3200}) b->Args({16, parts});
    b->Args({1, 0});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Copy)->Apply(Sizes);
BENCHMARK(Parse)->Apply(Sizes);
BENCHMARK(ToString)->Apply(Sizes);
BENCHMARK(RoundTrip)->Apply(Sizes);
BENCHMARK(GMimeParse)->Apply(Sizes);
BENCHMARK(GMimeWrite)->Apply(Sizes);
BENCHMARK(GMimeRoundTrip)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    ::g_mime_init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::g_mime_shutdown();
    return 0;
}
