#include "base/rfc3339.hpp"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(ParseRfc3339, ReadsDateTimesWithTheirOffsets) {
    struct Case {
        std::string_view text;
        DateTime expected;
    };
    const Case cases[] = {
        {"2024-05-01T12:30:00Z", {2024, 5, 1, 12, 30, 0, 0, 0}},
        {"2024-05-01t12:30:00.123456789+02:00", {2024, 5, 1, 12, 30, 0, 123456789, 120}},
        {"2024-05-01T12:30:00.5z", {2024, 5, 1, 12, 30, 0, 500000000, 0}},
        {"2024-02-29T00:00:00-05:30", {2024, 2, 29, 0, 0, 0, 0, -330}},
        {"2016-12-31T23:59:60Z", {2016, 12, 31, 23, 59, 60, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_rfc3339(c.text);
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(ParseRfc3339, RefusesWhatIsNotAFullDateTime) {
    const std::string_view cases[] = {
        "2024-05-01",                 // a date alone
        "12:30:00Z",                  // a time alone
        "2024-05-01T12:30:00",        // no offset
        "2024-05-01 12:30:00Z",       // blank instead of T
        "2023-02-29T00:00:00Z",       // not a leap year
        "2024-13-01T00:00:00Z",       // month
        "2024-04-31T00:00:00Z",       // day
        "2024-05-01T24:00:00Z",       // hour
        "2024-05-01T12:30:60Z",       // leap second not at the end of a minute
        "2024-05-01T12:30:00.Z",      // empty fraction
        "2024-05-01T12:30:00+2:00",   // short offset
        "2024-05-01T12:30:00+24:00",  // offset hour
        "2024-05-01T12:30:00Z ",      // trailing input
    };
    for (auto text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_rfc3339(text));
    }
}

}  // namespace
}  // namespace orvane
