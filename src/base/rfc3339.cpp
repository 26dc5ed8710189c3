/*
 * Parses an RFC 3339 date-time into a DateTime in one left-to-right pass. A Reader cursor hands
 * out fixed-width digit runs and single expected characters, and each failure names the offset it
 * stopped at. parse_rfc3339 chains these reads in the grammar's order and returns the first error.
 * Syntax, including trailing input, is checked in full before the range checks on month, day,
 * hour, minute and second. So a string that is both malformed and out of range reports the syntax
 * error.
 */
#include "base/rfc3339.hpp"

#include <optional>

namespace orvane {

namespace {

// The cursor only moves forward. A failing read reports the offset of the character it rejected.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    size_t pos() const { return pos_; }
    std::optional<char> peek() const {
        return at_end() ? std::nullopt : std::optional<char>(text_[pos_]);
    }

    // Takes exactly `count` decimal digits and returns their value; "2024" gives
    // ((2*10+0)*10+2)*10+4 = 2024. A short run or a non-digit fails at that character. Callers ask
    // for at most four digits, so the int cannot overflow.
    Result<int> digits(size_t count, const char* what) {
        int value = 0;
        for (size_t i = 0; i < count; ++i) {
            if (at_end() || text_[pos_] < '0' || text_[pos_] > '9') {
                return Error{std::string("expected ") + std::to_string(count) + " digits for the " +
                             what + " at offset " + std::to_string(pos_)};
            }
            value = value * 10 + (text_[pos_++] - '0');
        }
        return value;
    }

    // Consumes one character only if it is one of `choices`, so "Tt" accepts either case.
    Status expect(std::string_view choices, const char* what) {
        if (at_end() || choices.find(text_[pos_]) == std::string_view::npos) {
            return Error{std::string("expected ") + what + " at offset " + std::to_string(pos_)};
        }
        ++pos_;
        return {};
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must already be 1..12, because it indexes the table; the month check runs before the day
// check for this reason.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : days[month - 1];
}

Error out_of_range(const char* what) {
    return Error{std::string("the ") + what + " component is out of range"};
}

}  // namespace

Result<DateTime> parse_rfc3339(std::string_view text) {
    Reader r(text);
    DateTime dt;
    // Copies one digit run into `out` and passes any error through unchanged.
    auto field = [&](int& out, size_t count, const char* what) -> Status {
        auto v = r.digits(count, what);
        if (!v) return v.error();
        out = *v;
        return {};
    };
    if (auto s = field(dt.year, 4, "year"); !s) return s.error();
    if (auto s = r.expect("-", "\"-\""); !s) return s.error();
    if (auto s = field(dt.month, 2, "month"); !s) return s.error();
    if (auto s = r.expect("-", "\"-\""); !s) return s.error();
    if (auto s = field(dt.day, 2, "day"); !s) return s.error();
    if (auto s = r.expect("Tt", "\"T\" between date and time"); !s) return s.error();
    if (auto s = field(dt.hour, 2, "hour"); !s) return s.error();
    if (auto s = r.expect(":", "\":\""); !s) return s.error();
    if (auto s = field(dt.minute, 2, "minute"); !s) return s.error();
    if (auto s = r.expect(":", "\":\""); !s) return s.error();
    if (auto s = field(dt.second, 2, "second"); !s) return s.error();

    // The fraction is optional, but a "." commits to it.
    if (r.peek() == '.') {
        if (auto s = r.expect(".", "\".\""); !s) return s.error();
        size_t count = 0;
        // The first fraction digit is worth 10^8 ns, so ".25" gives 2*10^8 + 5*10^7 = 250000000.
        // After nine digits the integer division leaves `scale` at 0, so later digits add nothing.
        uint32_t scale = 100000000;
        while (r.peek() && *r.peek() >= '0' && *r.peek() <= '9') {
            // The loop condition has already seen a digit, so this one-digit read cannot fail.
            int d = *r.digits(1, "fraction");
            dt.nanosecond += static_cast<uint32_t>(d) * scale;  // digits past the ninth dropped
            scale /= 10;
            ++count;
        }
        if (count == 0)
            return Error{"expected digits after \".\" at offset " + std::to_string(r.pos())};
    }

    if (r.peek() == 'Z' || r.peek() == 'z') {
        (void)r.expect("Zz", "\"Z\"");
    } else {
        // The sign is read before `expect` consumes it.
        const bool negative = r.peek() == '-';
        if (auto s = r.expect("+-", "a UTC offset (\"Z\" or \"+hh:mm\")"); !s) return s.error();
        int hours = 0, minutes = 0;
        if (auto s = field(hours, 2, "offset hour"); !s) return s.error();
        if (auto s = r.expect(":", "\":\""); !s) return s.error();
        if (auto s = field(minutes, 2, "offset minute"); !s) return s.error();
        if (hours > 23) return out_of_range("offset hour");
        if (minutes > 59) return out_of_range("offset minute");
        // "+05:30" gives 330 and "-08:00" gives -480.
        dt.offset_minutes = (negative ? -1 : 1) * (hours * 60 + minutes);
    }
    // Anything after the offset is refused before any range is checked.
    if (!r.at_end()) return Error{"trailing input at offset " + std::to_string(r.pos())};

    // The year is never range-checked; any four digits, including 0000, pass.
    if (dt.month < 1 || dt.month > 12) return out_of_range("month");
    if (dt.day < 1 || dt.day > days_in_month(dt.year, dt.month)) return out_of_range("day");
    if (dt.hour > 23) return out_of_range("hour");
    if (dt.minute > 59) return out_of_range("minute");
    // A leap second is inserted at the end of a minute, so 60 needs a minute of 59.
    if (dt.second > 60 || (dt.second == 60 && dt.minute != 59)) return out_of_range("second");
    return dt;
}

}  // namespace orvane
