// The checks of the Content-Type and address fuzz targets on the edge cases of the rules they
// hold the code to, in every way the targets read an input, and on what the targets found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressTokens.h"
#include "ContentTypeScan.h"
#include "Findings.h"

namespace {

using namespace std::string_literals;

// The first byte picks how the target reads the rest; every way is tried.
template <class Check>
void expectEveryReadingKeeps(Check check, const std::string& text, unsigned ways) {
    // An input starts with its choice byte, so ways = 3 tries the text behind the bytes 0, 1 and
    // 2; an empty text still gives an input of one byte.
    for (unsigned way = 0; way < ways; ++way) {
        SCOPED_TRACE("first byte " + std::to_string(way));
        // For way 1, "a@x" becomes the four bytes 01 61 40 78. The cast matters: a string takes a
        // char in front, not a number. An empty answer means no fault.
        EXPECT_EQ(check(static_cast<char>(way) + text), "");
    }
}

TEST(ContentTypeScan, AgreesWithThePlainReadingOnEdgeCases) {
    // The two texts with a zero byte need the s suffix: as plain literals they would end there,
    // leaving " a/b; x=" and " a/b".
    const std::vector<std::string> values = {
        "",
        " multipart/signed; boundary=\"b\"; micalg=pgp-sha256",
        " text/plain;\r\n\tcharset=us-ascii",
        " text",
        " text/",
        "/plain",
        "\r\n multipart/mixed; boundary=b",
        " multipart/mixed; boundary = b",
        " multipart/mixed; BOUNDARY=b",
        " multipart/mixed; boundary=\"a; b c\"",
        " multipart/mixed; boundary=\"unterminated",
        " multipart/mixed; boundary=one; boundary=two",
        " multipart/mixed; boundary=",
        " multipart/mixed; boundary=   ",
        " multipart/mixed; =b; ==; boundary",
        " a/b; x=\0boundary=c"s,
        " a/b\0; boundary=c"s,
        ";;;=;;",
        "Content-Type: a/b; boundary=c",
        " \t / \t ;",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        expectEveryReadingKeeps(ContentTypeScanFault, value, 3);
    }
}

TEST(AddressTokens, AgreeWithThePlainReadingOnEdgeCases) {
    // 300 letters and the 12 characters from the @ on make an address of 312.
    const std::string longAddress = std::string(300, 'a') + "@example.org";
    // In code page 932 the bytes 0x81 and 0x82 begin a two-byte character, so a comma, quote or
    // bracket right after one may be read as part of it. The text with 254 letters puts such a
    // pair at offsets 254 and 255, where a cut after 255 bytes would split it.
    const std::vector<std::string> texts = {
        "",
        ",, ; ,\t",
        "a@x, b@y;c@z",
        "\"Doe, John\" <john@x>, k@y",
        "(comment) a@x, (b, c) d@y",
        "(unterminated, a@x",
        "a@x (Name, with comma), b@y",
        "name (unterminated, a@x",
        "<>, < a@x >, <a@x",
        "\"<q@x>\" <r@x>",
        "\"unterminated <a@x>, b@y",
        "  \t a@x \t ",
        longAddress,
        "Long <" + longAddress + ">",
        longAddress + " (comment)",
        std::string(254, 'a') + "\x81\x40",
        "\x81,a@x, b@y",
        "\x81\"<a@x>\", b@y",
        "\x82<a@x>",
        "a@x\x81",
        "\x81(a, b",
        "(\x81)) a@x",
        "name \x81< <a@x>",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        expectEveryReadingKeeps(AddressTokensFault, text, 2);
    }
}

TEST(ContentTypeScan, KeepsItsPropertyOnWhatTheFuzzerFound) {
    // A found input is passed whole, since its own first byte already picks the reading.
    for (const Finding& finding : FindingsOf("content_type_fuzzer")) EXPECT_EQ(ContentTypeScanFault(finding.input), "") << finding.file;
}

TEST(AddressTokens, KeepTheirPropertyOnWhatTheFuzzerFound) {
    for (const Finding& finding : FindingsOf("address_fuzzer")) EXPECT_EQ(AddressTokensFault(finding.input), "") << finding.file;
}

}  // namespace
