/*
 * Parses, prints and orders semantic versions. parse_semver splits off build metadata at the first
 * "+" and then pre-release at the first "-" of what remains. It reads exactly three dot-separated
 * numbers and validates each identifier list with parse_identifiers. compare_precedence orders by
 * the three numbers and then the pre-release list. compare_total adds the build list as a
 * tie-break. Both compare lists pairwise through compare_lists and compare_identifier. to_string
 * joins the lists back with dots.
 */
#include "base/semver.hpp"

#include <algorithm>
#include <charconv>

namespace orvane {

namespace {

bool is_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Accepts "0" but refuses leading zeros such as "01". from_chars fails for anything above 2^64-1,
// for example "18446744073709551616", and that failure gives the overflow message.
Result<uint64_t> parse_number(std::string_view part, const char* what) {
    if (!is_digits(part)) return Error{std::string("invalid ") + what + " version number"};
    if (part.size() > 1 && part[0] == '0') {
        return Error{std::string("invalid leading zero in ") + what + " version number"};
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) {
        return Error{std::string("value of ") + what + " version number exceeds u64::MAX"};
    }
    return value;
}

// Splits on every dot, so "", "a." and "a..b" each contain an empty segment and fail. Pre-release
// refuses numeric identifiers with a leading zero ("01"); build metadata keeps them ("001").
Result<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre) {
    std::vector<std::string> ids;
    const char* what = pre ? "pre-release" : "build metadata";
    size_t start = 0;
    for (;;) {
        size_t dot = text.find('.', start);
        std::string_view id =
            text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        if (id.empty()) return Error{std::string("empty identifier segment in ") + what};
        if (!std::all_of(id.begin(), id.end(), is_identifier_char)) {
            return Error{std::string("unexpected character in ") + what};
        }
        if (pre && id.size() > 1 && id[0] == '0' && is_digits(id)) {
            return Error{"invalid leading zero in pre-release identifier"};
        }
        ids.emplace_back(id);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return ids;
}

// Numeric identifiers rank below alphanumeric ones. Two alphanumeric ones compare bytewise, so
// "Alpha" < "alpha" because 'A' < 'a'.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
    const bool an = is_digits(a), bn = is_digits(b);
    if (an && bn) {
        // Equal-length digit strings compare as numbers; a shorter one (no leading zeros in
        // pre-release) is smaller. Build metadata may carry leading zeros: strip them first.
        auto strip = [](const std::string& s) {
            // A string of only zeros strips to "0" rather than to nothing.
            size_t i = s.find_first_not_of('0');
            return i == std::string::npos ? std::string_view("0") : std::string_view(s).substr(i);
        };
        auto x = strip(a), y = strip(b);
        // Once stripped, the longer digit string is the larger number: "10" > "9".
        if (x.size() != y.size()) return x.size() <=> y.size();
        if (auto c = x.compare(y); c != 0) return c <=> 0;
        // This is reached only when two values are equal and differ in leading zeros, which only
        // build metadata allows. Fewer zeros come first ("1" < "01"), which keeps the order total
        // and consistent with ==.
        return a.size() <=> b.size();
    }
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

// Compares pairwise. When one list is a prefix of the other, the shorter ranks lower: [alpha] <
// [alpha, 1].
std::strong_ordering compare_lists(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
    }
    return a.size() <=> b.size();
}

std::string join(const std::vector<std::string>& ids) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += '.';
        out += ids[i];
    }
    return out;
}

}  // namespace

Result<SemVer> parse_semver(std::string_view text) {
    if (text.empty()) return Error{"empty string, expected a semver version"};
    SemVer v;
    std::string_view rest = text;
    // "+" is split off first so that a "-" inside build metadata, as in "1.0.0+build-5", is not
    // taken as the start of a pre-release.
    size_t plus = rest.find('+');
    std::string_view build;
    if (plus != std::string_view::npos) {
        build = rest.substr(plus + 1);
        rest = rest.substr(0, plus);
    }
    // Only the first "-" splits: "1.0.0-rc-1" gives the pre-release "rc-1".
    size_t dash = rest.find('-');
    std::string_view pre;
    if (dash != std::string_view::npos) {
        pre = rest.substr(dash + 1);
        rest = rest.substr(0, dash);
    }
    std::string_view parts[3];
    size_t start = 0;
    // The major and minor numbers need a following dot. The patch number takes the rest of the
    // string.
    for (int i = 0; i < 3; ++i) {
        size_t dot = rest.find('.', start);
        if (i < 2 && dot == std::string_view::npos) {
            return Error{"unexpected end of input while parsing version number"};
        }
        parts[i] = rest.substr(start, i < 2 ? dot - start : rest.npos);
        start = dot + 1;
    }
    if (parts[2].find('.') != std::string_view::npos)
        return Error{"unexpected character '.' after patch version number"};
    const char* names[3] = {"major", "minor", "patch"};
    uint64_t* fields[3] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        auto n = parse_number(parts[i], names[i]);
        if (!n) return n.error();
        *fields[i] = *n;
    }
    // A bare "-" or "+" still runs the check: "1.0.0-" fails as an empty identifier segment.
    if (dash != std::string_view::npos) {
        auto ids = parse_identifiers(pre, true);
        if (!ids) return ids.error();
        v.pre = std::move(*ids);
    }
    if (plus != std::string_view::npos) {
        auto ids = parse_identifiers(build, false);
        if (!ids) return ids.error();
        v.build = std::move(*ids);
    }
    return v;
}

std::string SemVer::to_string() const {
    std::string out =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) out += "-" + join(pre);
    if (!build.empty()) out += "+" + join(build);
    return out;
}

// The three numbers decide first, so 1.10.0 > 1.9.0.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // A version without pre-release identifiers ranks above one with them.
    if (a.pre.empty() != b.pre.empty()) {
        return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    return compare_lists(a.pre, b.pre);
}

// Build metadata only breaks ties that precedence leaves: 1.0.0+a and 1.0.0+b have equal
// precedence but are ordered here.
std::strong_ordering compare_total(const SemVer& a, const SemVer& b) {
    if (auto c = compare_precedence(a, b); c != 0) return c;
    return compare_lists(a.build, b.build);
}

}  // namespace orvane
