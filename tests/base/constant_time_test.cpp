/*
 * Tests equal_in_constant_time against a fixed key over a differing first or last byte, a prefix,
 * a longer text, empty input and an embedded NUL.
 */
#include "base/constant_time.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(ConstantTime, EqualOnlyWhenEveryByteAndTheLengthMatch) {
    const std::string key = "0123456789abcdefghij";
    struct Case {
        std::string given;
        bool equal;
    };
    // The NUL row is built with an explicit length of 20; without it the text would stop at the
    // NUL and be a prefix instead.
    const Case cases[] = {
        {key, true},
        {"1123456789abcdefghij", false},  // first byte
        {"0123456789abcdefghik", false},  // last byte
        {"0123456789abcdefghi", false},   // a prefix
        {key + "k", false},               // longer
        {"", false},
        {std::string("0123456789\0bcdefghij", 20), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(equal_in_constant_time(c.given, key), c.equal);
    }
    // Two empty texts compare equal, so zero length is no error.
    EXPECT_TRUE(equal_in_constant_time("", ""));
}

}  // namespace
}  // namespace orvane
