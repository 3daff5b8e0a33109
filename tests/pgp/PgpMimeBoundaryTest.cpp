// Boundaries of the PGP/MIME results.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "pgp/PgpMimeBoundary.h"

namespace {

std::string boundary(std::uint32_t seconds, unsigned number) {
    char text[64];
    std::snprintf(text, sizeof text, "===[PGP/MIME_RFC2015]===%08X.%04X===", seconds, number);
    return text;
}

struct Numbers {
    unsigned seconds = 0;
    unsigned number = 0;
};

// The two numbers of a boundary, which must be written as the format writes them.
Numbers numbersOf(const std::string& made) {
    Numbers numbers;
    EXPECT_EQ(std::sscanf(made.c_str(), "===[PGP/MIME_RFC2015]===%8X.%X===", &numbers.seconds, &numbers.number), 2)
        << made;
    EXPECT_EQ(made, boundary(numbers.seconds, numbers.number));
    return numbers;
}

TEST(PgpMimeBoundary, TimeThenANumberNoOtherBoundaryOfTheProcessHas) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    const unsigned seconds = numbersOf(PgpMimeBoundary::Make({})).seconds;
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    // Two results in one second share the time and differ in the number.
    const Numbers first = numbersOf(PgpMimeBoundary::Make(0x5F5E0FF, {}));
    const Numbers second = numbersOf(PgpMimeBoundary::Make(0x5F5E0FF, {}));
    EXPECT_EQ(first.seconds, 0x5F5E0FFu);
    EXPECT_EQ(second.seconds, 0x5F5E0FFu);
    EXPECT_EQ(second.number, first.number + 1);
}

// A line of the content that begins with "--" and the boundary would end the part early.
TEST(PgpMimeBoundary, ANumberWhoseBoundaryBeginsALineOfTheContentIsPassedOver) {
    const std::uint32_t at = 0x12345678;
    const struct {
        const char* before;
        const char* after;
        bool passedOver;
    } cases[] = {
        {"--", "", true},       {"text\r\n--", "\r\nmore", true}, {"text\n--", "--\n", true},
        {"text\r--", "", true}, {"text --", "\r\n", false},       {"text\r\n-", "\r\n", false},
    };
    for (const auto& c : cases) {
        const unsigned last = numbersOf(PgpMimeBoundary::Make(at, {})).number;
        const std::string next = boundary(at, last + 1);
        const std::string content = c.before + next + c.after;
        const std::string made = PgpMimeBoundary::Make(at, {"first part", content});
        EXPECT_EQ(made, c.passedOver ? boundary(at, last + 2) : next) << content;
    }
}

}  // namespace
