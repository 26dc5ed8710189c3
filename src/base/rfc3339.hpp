#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// A date-time with a UTC offset, as RFC 3339 writes it: "2024-05-01T12:30:00.25+02:00".
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;  // 60 only for a leap second
    uint32_t nanosecond = 0;
    int offset_minutes = 0;  // east of UTC
    bool operator==(const DateTime&) const = default;
};

// Reads an RFC 3339 date-time ("T" or "t" between date and time, "Z", "z" or a numeric offset).
// A date or a time alone is refused.
Result<DateTime> parse_rfc3339(std::string_view text);

}  // namespace orvane
