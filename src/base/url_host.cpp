/*
 * Parses a URL's host into a Host of kind Ipv4, Ipv6, Opaque, Empty or Domain, together with its
 * serialised text. parse_host dispatches the input: bracketed input goes to the IPv6 parser, and a
 * non-special scheme gets an opaque host. A special scheme's host is percent-decoded, mapped
 * through domain_to_ascii and checked for forbidden code points. It goes to the IPv4 parser when
 * its last label looks numeric. The IPv4 and IPv6 parsers produce canonical text, so one address
 * written in different ways serialises the same.
 */
#include "base/url_host.hpp"

#include <array>
#include <charconv>
#include <optional>

#include "base/ascii.hpp"
#include "base/domain_to_ascii.hpp"
#include "base/percent_encode.hpp"
#include "base/utf8.hpp"

namespace orvane {

namespace {

Error invalid_host(std::string_view what) {
    return Error{"invalid URL: " + std::string(what)};
}

// An IPv4 part: "0x" hex, "0" octal or decimal. Values are capped just above 2^32, which
// every limit below already refuses.
std::optional<uint64_t> parse_ipv4_number(std::string_view part) {
    // An empty part fails, so "1..2" is not an address.
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    // "0x1F" reads as 31 and "017" as octal 15; "09" fails because 9 is not an octal digit. A bare
    // "0x" has no digits left and reads as 0.
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    // The cap keeps the multiplication from overflowing 64 bits. A capped value exceeds both 255
    // and 2^32, so it is refused exactly as the true value would be.
    constexpr uint64_t kCap = uint64_t{1} << 33;
    uint64_t value = 0;
    for (const char c : part) {
        const int digit = ascii_hex_value(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        value = value * radix + static_cast<unsigned>(digit);
        if (value > kCap) value = kCap;
    }
    return value;
}

Result<Host> parse_ipv4(std::string_view input) {
    std::array<uint64_t, 4> numbers{};
    size_t count = 0;
    if (input.ends_with('.') && input.size() > 1) input.remove_suffix(1);
    for (size_t start = 0;;) {
        const size_t dot = input.find('.', start);
        const std::string_view part = input.substr(start, dot - start);
        // Checked before a fifth part is read.
        if (count == numbers.size()) return invalid_host("IPv4 address with more than four parts");
        const auto number = parse_ipv4_number(part);
        if (!number) return invalid_host("IPv4 address with a part that is not a number");
        numbers[count++] = *number;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    for (size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return invalid_host("IPv4 address part above 255");
    }
    const uint64_t last = numbers[count - 1];
    if (last >= (uint64_t{1} << (8 * (5 - count)))) return invalid_host("IPv4 address too large");
    uint64_t address = last;
    for (size_t i = 0; i + 1 < count; ++i)
        address += numbers[i] << (8 * (3 - i));
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (shift != 24) text += '.';
        text += std::to_string((address >> shift) & 0xFF);
    }
    return Host{HostKind::Ipv4, std::move(text)};
}

Result<Host> parse_ipv6(std::string_view input) {
    std::array<uint16_t, 8> address{};
    size_t piece = 0;
    std::optional<size_t> compress;
    size_t i = 0;
    const auto at = [&](size_t k) { return k < input.size() ? input[k] : '\0'; };
    const auto bad = [] { return invalid_host("invalid IPv6 address"); };
    // A leading "::" places the compression point after an empty first piece.
    if (at(i) == ':') {
        if (at(i + 1) != ':') return bad();
        i += 2;
        compress = ++piece;
    }
    while (i < input.size()) {
        if (piece == 8) return bad();
        // A ":" at the start of a piece is the second colon of "::", and only one "::" is allowed.
        if (input[i] == ':') {
            if (compress) return bad();
            ++i;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        size_t length = 0;
        // A piece reads at most four hex digits. A fifth digit falls to the separator check below
        // and fails.
        while (length < 4 && i < input.size() && is_ascii_hex_digit(input[i])) {
            value = value * 16 + static_cast<unsigned>(ascii_hex_value(input[i]));
            ++i;
            ++length;
        }
        // Embedded dotted IPv4: the digits just read as hex are re-read as decimal. At most six
        // pieces may be in use, leaving two for the four bytes.
        if (at(i) == '.') {
            if (length == 0) return bad();
            i -= length;
            if (piece > 6) return bad();
            int numbers_seen = 0;
            while (i < input.size()) {
                if (numbers_seen > 0) {
                    if (input[i] != '.' || numbers_seen >= 4) return bad();
                    ++i;
                }
                if (!is_ascii_digit(at(i))) return bad();
                int part = -1;
                while (is_ascii_digit(at(i))) {
                    const int digit = input[i] - '0';
                    // A part that began with 0 may not continue, so "01" is refused.
                    if (part == 0) return bad();
                    part = part < 0 ? digit : part * 10 + digit;
                    if (part > 255) return bad();
                    ++i;
                }
                address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + part);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return bad();
            break;
        }
        if (at(i) == ':') {
            ++i;
            // Input may not end in a single ":".
            if (i == input.size()) return bad();
        } else if (i < input.size()) {
            return bad();
        }
        address[piece++] = static_cast<uint16_t>(value);
    }
    // Pieces written after "::" move to the end. For "1::2", piece is 2 and compress is 1; one
    // swap of address[7] with address[1] gives 1,0,0,0,0,0,0,2.
    if (compress) {
        size_t swaps = piece - *compress;
        for (piece = 7; piece != 0 && swaps > 0; --piece, --swaps)
            std::swap(address[piece], address[*compress + swaps - 1]);
    } else if (piece != 8) {
        return bad();
    }

    // The first longest run of two or more zero pieces is written "::".
    size_t best_start = 8, best_length = 1;
    for (size_t start = 0; start < 8;) {
        if (address[start] != 0) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < 8 && address[end] == 0)
            ++end;
        if (end - start > best_length) {
            best_start = start;
            best_length = end - start;
        }
        start = end;
    }
    std::string text = "[";
    bool ignore_zero = false;
    // Pieces are written in lowercase hex without leading zeros. At the start of the run, "::" is
    // written only at index 0, because otherwise the previous piece's trailing ":" supplies the
    // first colon. For 1,0,0,0,0,0,0,2 this gives "[1::2]".
    for (size_t k = 0; k < 8; ++k) {
        if (ignore_zero && address[k] == 0) continue;
        ignore_zero = false;
        if (k == best_start) {
            text += k == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        char digits[4];
        const auto written = std::to_chars(digits, digits + 4, address[k], 16);
        text.append(digits, written.ptr);
        if (k != 7) text += ':';
    }
    text += ']';
    return Host{HostKind::Ipv6, std::move(text)};
}

Result<Host> parse_opaque_host(std::string_view input) {
    for (const char c : input) {
        if (is_forbidden_host_code_point(c)) return invalid_host("forbidden code point in host");
    }
    // Forbidden code points are checked before the empty case. Empty input gives an Empty host,
    // and anything else is percent-encoded with the C0 control set.
    if (input.empty()) return Host{HostKind::Empty, ""};
    return Host{HostKind::Opaque, percent_encode(input, EncodeSet::C0Control)};
}

}  // namespace

// The table is built at compile time and covers only ASCII. Bytes from 0x80 up, as in UTF-8
// sequences, are never forbidden. The string's length is given explicitly so that its leading NUL
// is counted.
bool is_forbidden_host_code_point(char c) {
    static constexpr auto kForbidden = [] {
        std::array<bool, 128> table{};
        for (const char f : std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17))
            table[static_cast<unsigned char>(f)] = true;
        return table;
    }();
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && kForbidden[byte];
}

// Adds the rest of the C0 controls, "%" and DEL to the host set.
bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte < 0x20 || c == '%' || byte == 0x7F;
}

// Ignores one trailing dot, then looks at the last label. It is true for an all-digit label or for
// one that parses as an IPv4 number, so "a.0x10" is true and "example.com" is false.
bool ends_in_a_number(std::string_view domain) {
    if (domain.ends_with('.')) {
        if (domain.size() == 1) return false;
        domain.remove_suffix(1);
    }
    const size_t dot = domain.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
    if (last.empty()) return false;
    bool digits = true;
    for (const char c : last)
        digits = digits && is_ascii_digit(c);
    if (digits) return true;
    return parse_ipv4_number(last).has_value();
}

Result<Host> parse_host(std::string_view input, bool special) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || input.size() < 2) return invalid_host("unclosed IPv6 address");
        return parse_ipv6(input.substr(1, input.size() - 2));
    }
    if (!special) return parse_opaque_host(input);

    std::string decoded;
    std::string_view domain = input;
    // Decoding happens only when a "%" is present. Bytes that are not valid UTF-8 after decoding
    // are replaced lossily.
    if (input.find('%') != std::string_view::npos) {
        decoded = percent_decode(input);
        if (!is_valid_utf8(decoded)) decoded = utf8_lossy(decoded);
        domain = decoded;
    }
    // Forbidden code points are looked for only once the domain is mapped: "<" and U+0338
    // together are the valid U+226E, and U+FF03 becomes the forbidden "#".
    auto ascii = domain_to_ascii(domain);
    // domain_to_ascii's error is passed through unchanged.
    if (!ascii) return std::move(ascii).take_error();
    for (const char c : *ascii) {
        if (is_forbidden_domain_code_point(c)) return invalid_host("forbidden code point in host");
    }
    // A domain whose last label is numeric must be a valid IPv4 address; otherwise it fails
    // instead of being accepted as a domain.
    if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
    return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace orvane
