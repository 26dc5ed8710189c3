/*
 * Checks the UTF-8 helpers: next_code_point decoding one scalar value or one broken byte at a
 * time, is_valid_utf8 agreeing with that decoding, utf8_lossy replacing ill-formed runs with
 * U+FFFD, and percent_decode.
 */
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvane {
namespace {

// Relies on next_code_point moving pos past what it read, at least one byte per call, or the loop
// would not end.
std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t pos = 0; pos < text.size();) {
        out.push_back(next_code_point(text, pos));
    }
    return out;
}

TEST(Utf8, ReadsScalarValuesAndEveryBrokenByteOnItsOwn) {
    constexpr char32_t X = kInvalidUtf8Byte;
    struct Case {
        std::string_view text;
        std::vector<char32_t> expected;
    };
    // A broken byte decodes to kInvalidUtf8Byte plus its own value and consumes only itself, so
    // "\xC3a" gives X+0xC3 and then "a" intact. Overlong forms, surrogates and values past
    // U+10FFFF split into one marker per byte.
    const Case cases[] = {
        {"a\x7F", {'a', 0x7F}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x80\xA8", {0x2028}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"\xC3", {X + 0xC3}},  // cut off
        {"\xC3"
         "a",
         {X + 0xC3, 'a'}},                                               // not continued
        {"\x80\xBF", {X + 0x80, X + 0xBF}},                              // stray continuations
        {"\xC0\xAF", {X + 0xC0, X + 0xAF}},                              // overlong "/"
        {"\xE0\x80\xAF", {X + 0xE0, X + 0x80, X + 0xAF}},                // overlong, three bytes
        {"\xED\xA0\x80", {X + 0xED, X + 0xA0, X + 0x80}},                // surrogate
        {"\xF4\x90\x80\x80", {X + 0xF4, X + 0x90, X + 0x80, X + 0x80}},  // beyond U+10FFFF
        {"\xFF", {X + 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(decode(c.text), c.expected);
        // Text is valid exactly when no decoded value is a broken-byte marker.
        EXPECT_EQ(is_valid_utf8(c.text),
                  std::none_of(c.expected.begin(), c.expected.end(), is_invalid_utf8_byte));
    }
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// A cut-off but well-begun sequence such as E2 82 yields one replacement. The surrogate's three
// bytes yield three, since ED followed by A0 does not begin a valid sequence. EF BF BD is U+FFFD
// in UTF-8.
TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequenceOnce) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},  // cut-off sequence: one replacement
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf8_lossy(in), out);
}

TEST(PercentDecode, DecodesPairsAndLeavesBrokenEscapes) {
    EXPECT_EQ(percent_decode("plugin%3Awindow%7Ctitle"), "plugin:window|title");
    // A "%" without two hex digits after it stays as written; lowercase hex decodes, so
    // "%e2%82%ac" gives the raw bytes E2 82 AC.
    EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
    EXPECT_EQ(percent_decode("%e2%82%ac"), "\xE2\x82\xAC");
}

}  // namespace
}  // namespace orvane
