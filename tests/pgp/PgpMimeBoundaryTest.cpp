// Boundaries of the PGP/MIME results.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <regex>

#include "pgp/PgpMimeBoundary.h"

namespace {

const std::regex kShape("===\\[PGP/MIME_RFC2015\\]===([0-9A-F]{8})\\.([0-9A-F]{4,})===");

unsigned numberOf(const std::string& boundary) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(boundary, match, kShape)) << boundary;
    return static_cast<unsigned>(std::stoul(match[2], nullptr, 16));
}

std::string boundary(std::uint32_t seconds, unsigned number) {
    char text[64];
    std::snprintf(text, sizeof text, "===[PGP/MIME_RFC2015]===%08X.%04X===", seconds, number);
    return text;
}

TEST(PgpMimeBoundary, TimeThenANumberNoOtherBoundaryOfTheProcessHas) {
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    const std::string first = PgpMimeBoundary::Make({});
    const std::string second = PgpMimeBoundary::Make({});
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first, match, kShape)) << first;
    const auto seconds = static_cast<std::uint32_t>(std::stoul(match[1], nullptr, 16));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_NE(first, second);
    EXPECT_EQ(PgpMimeBoundary::Make(0x5F5E0FF, {}).substr(0, 33), "===[PGP/MIME_RFC2015]===05F5E0FF.");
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
        const unsigned last = numberOf(PgpMimeBoundary::Make(at, {}));
        const std::string next = boundary(at, last + 1);
        const std::string content = c.before + next + c.after;
        const std::string made = PgpMimeBoundary::Make(at, {"first part", content});
        EXPECT_EQ(made, c.passedOver ? boundary(at, last + 2) : next) << content;
    }
}

}  // namespace
