// Memory and time of one mail read and written, by the mail model or by GMime, in a process of its
// own so that its peak resident memory is that of the one mail:
//   mail_memory generate nested MIB PARTS FILE   writes a generated multipart mail
//   mail_memory generate blank MIB FILE          writes MIB of empty lines
//   mail_memory tavik|gmime FILE                 reads FILE, parses it, writes it into memory
// and prints the mail's size, the resident memory the parsed mail added beyond its text, the
// process's peak resident memory and the seconds taken by parsing and writing. As a program that
// reads a mail with Parse(ReadFile(...)) does, the text read is dropped once it is parsed.
#include <gmime/gmime.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "GeneratedMail.h"
#include "mail/BkMail.h"

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct GObjectUnref {
    void operator()(void* object) const { ::g_object_unref(object); }
};
using GMimeMessagePtr = std::unique_ptr<GMimeMessage, GObjectUnref>;
using GMimeStreamPtr = std::unique_ptr<GMimeStream, GObjectUnref>;
using GMimeParserPtr = std::unique_ptr<GMimeParser, GObjectUnref>;

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t peakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

int generate(int argc, char** argv) {
    const std::string kind = argc > 2 ? argv[2] : "";
    if ((kind != "nested" || argc != 6) && (kind != "blank" || argc != 5)) return 2;
    const std::size_t bytes = std::strtoul(argv[3], nullptr, 10) * kMiB;
    const std::string text = kind == "nested" ? generated::NestedMail(bytes, std::atoi(argv[4]))
                                              : generated::BlankLinesMail(bytes);
    std::ofstream(argv[argc - 1], std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

struct Measured {
    std::size_t size = 0;
    std::size_t model = 0;
    std::size_t written = 0;
};

// Reads the mail at path with parse, drops its text, and writes the mail with write, which
// answers the size written.
Measured readAndWrite(const char* path, const std::function<void(const std::string&)>& parse,
                      const std::function<std::size_t()>& write) {
    Measured m;
    {
        const std::string text = readFile(path);
        m.size = text.size();
        const std::size_t before = residentBytes();
        parse(text);
        m.model = residentBytes() - before;
    }
    m.written = write();
    return m;
}

Measured tavik(const char* path) {
    BkMail mail;
    return readAndWrite(
        path, [&](const std::string& text) { mail.Parse(text, ""); }, [&] { return mail.ToString().size(); });
}

Measured gmime(const char* path) {
    GMimeMessagePtr message;
    const auto parse = [&](const std::string& text) {
        const GMimeStreamPtr stream(::g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
        const GMimeParserPtr parser(::g_mime_parser_new_with_stream(stream.get()));
        message.reset(::g_mime_parser_construct_message(parser.get(), nullptr));
    };
    const auto write = [&] {
        const GMimeStreamPtr out(::g_mime_stream_mem_new());
        if (message) ::g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get());
        return static_cast<std::size_t>(::g_mime_stream_length(out.get()));
    };
    return readAndWrite(path, parse, write);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate") {
        if (generate(argc, argv) == 0) return 0;
    } else if ((command == "tavik" || command == "gmime") && argc == 3) {
        ::g_mime_init();
        const auto start = std::chrono::steady_clock::now();
        const Measured m = command == "tavik" ? tavik(argv[2]) : gmime(argv[2]);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%s size=%zu model=%zu peak=%zu written=%zu seconds=%.3f\n", command.c_str(), m.size, m.model,
                    peakResidentBytes(), m.written, seconds.count());
        ::g_mime_shutdown();
        return 0;
    }
    std::fputs("usage: mail_memory generate nested MIB PARTS FILE | generate blank MIB FILE | tavik|gmime FILE\n",
               stderr);
    return 2;
}
