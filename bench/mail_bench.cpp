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

#include "GeneratedMail.h"
#include "mail/BkMail.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;
// Part counts that stand for the mails without parts.
constexpr std::int64_t kOneLongHeader = 0;
constexpr std::int64_t kBlankLines = -1;

// Mails are made once per argument set and kept for the whole run. Argument 1 is the size in
// MiB; argument 2 the part count, or kOneLongHeader or kBlankLines.
const std::string& mailFor(const benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> mails;
    const auto key = std::make_pair(state.range(0), state.range(1));
    auto found = mails.find(key);
    if (found == mails.end()) {
        const std::size_t bytes = static_cast<std::size_t>(key.first) * kMiB;
        std::string mail = key.second == kOneLongHeader ? generated::LongHeaderMail(bytes)
                           : key.second == kBlankLines  ? generated::BlankLinesMail(bytes)
                                                        : generated::NestedMail(bytes, static_cast<int>(key.second));
        found = mails.emplace(key, std::move(mail)).first;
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
    // A line break at the very start of a text is dropped by the reader, as the mail of empty
    // lines shows; the rest comes back byte for byte.
    const std::string written = mail.ToString();
    if (!text.ends_with(written) || written.size() + 2 < text.size())
        state.SkipWithError("the mail is not written back byte for byte");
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

// Sizes 1, 4, 16 and 64 MiB in 200 and in 3200 parts; 800 parts at 16 MiB; one 1 MiB header line;
// 100 MiB of empty lines.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"MiB", "parts"});
    for (std::int64_t parts : {200, 3200})
        for (std::int64_t mib : {1, 4, 16, 64}) b->Args({mib, parts});
    b->Args({16, 800});
    b->Args({1, kOneLongHeader});
    b->Args({100, kBlankLines});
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
