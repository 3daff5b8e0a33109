// bench_draft KIND MIB DRAFT PAYLOAD: writes a draft from Alice to Bob of about MIB MiB and the
// MIME entity that the outgoing jobs hand to the encode for it (the draft's Content-Type and
// Content-Transfer-Encoding fields, an empty line, the body), so that other programs can be
// given the same bytes. KIND "text": one text/plain part of prose-like lines, which compresses
// about as well as written language; "attachment": a short text and a base64 application/zip
// attachment of random bytes, as incompressible as a real zip or JPEG.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Words drawn by a Zipf law from a fixed vocabulary, in lines of at most 72 characters.
std::string prose(std::size_t size, std::mt19937& random) {
    std::vector<std::string> vocabulary(5000);
    for (auto& word : vocabulary) {
        const int length = 2 + static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) word += static_cast<char>('a' + random() % 26);
    }
    std::vector<double> weights(vocabulary.size());
    for (std::size_t rank = 0; rank < weights.size(); ++rank) weights[rank] = 1.0 / static_cast<double>(rank + 1);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::string text;
    text.reserve(size + 128);
    std::size_t line = 0;
    while (text.size() < size) {
        const std::string& word = vocabulary[pick(random)];
        if (line + word.size() + 1 > 72) {
            text += "\r\n";
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += word.size();
    }
    return text + "\r\n";
}

std::string base64Lines(std::size_t bytes, std::mt19937& random) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(bytes * 4 / 3 + bytes / 27 + 8);
    std::size_t line = 0;
    for (std::size_t i = 0; i < bytes; i += 3) {
        const std::uint32_t group = random() & 0xffffff;
        for (int shift = 18; shift >= 0; shift -= 6) text += kDigits[(group >> shift) & 63];
        line += 4;
        if (line == 76) {
            text += "\r\n";
            line = 0;
        }
    }
    if (line > 0) text += "\r\n";
    return text;
}

struct Entity {
    std::string contentType;
    std::string transferEncoding;
    std::string body;
};

Entity textEntity(std::size_t size, std::mt19937& random) {
    return {"text/plain; charset=us-ascii", "7bit", prose(size, random)};
}

Entity attachmentEntity(std::size_t size, std::mt19937& random) {
    const std::string text = prose(2000, random);
    return {"multipart/mixed; boundary=\"bench-part\"", "",
            "--bench-part\r\nContent-Type: text/plain; charset=us-ascii\r\nContent-Transfer-Encoding: 7bit\r\n\r\n" +
                text +
                "--bench-part\r\nContent-Type: application/zip; name=\"photos.zip\"\r\n"
                "Content-Disposition: attachment; filename=\"photos.zip\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                base64Lines(size * 3 / 4, random) + "--bench-part--\r\n"};
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc == 5 ? argv[1] : "";
    if (kind != "text" && kind != "attachment") {
        std::cerr << "usage: bench_draft text|attachment MIB DRAFT PAYLOAD\n";
        return 2;
    }
    const std::size_t size = static_cast<std::size_t>(std::atof(argv[2]) * kMiB);
    std::mt19937 random(20260101);
    const Entity entity = kind == "text" ? textEntity(size, random) : attachmentEntity(size, random);
    // Payload writes a field without a value as its name, ": " and nothing more.
    const std::string fields =
        "Content-Type: " + entity.contentType + "\r\nContent-Transfer-Encoding: " + entity.transferEncoding + "\r\n";
    std::string draft = "From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\nSubject: bench\r\n"
                        "MIME-Version: 1.0\r\nContent-Type: " +
                        entity.contentType + "\r\n";
    if (!entity.transferEncoding.empty()) draft += "Content-Transfer-Encoding: " + entity.transferEncoding + "\r\n";
    if (!write(argv[3], draft + "\r\n" + entity.body) || !write(argv[4], fields + "\r\n" + entity.body)) {
        std::cerr << "bench_draft: cannot write " << argv[3] << " or " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
