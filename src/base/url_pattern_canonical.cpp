#include "base/url_pattern_canonical.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace orvane::url_pattern {

namespace {

using namespace std::string_view_literals;

Error refused(std::string_view component, std::string_view value, std::string_view reason) {
    return Error{"invalid URL pattern: " + std::string(component) + " `" + std::string(value) +
                 "` " + std::string(reason)};
}

bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_ascii_hex_digit(char c) {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool has_tab_or_newline(std::string_view value) {
    return value.find_first_of("\t\n\r") != std::string_view::npos;
}

// The URL standard's percent-encode sets, as extra ASCII characters beyond the C0 controls and
// everything above U+007E, which every set holds.
constexpr std::string_view kC0ControlSet = ""sv;
constexpr std::string_view kFragmentSet = " \"<>`"sv;
constexpr std::string_view kSpecialQuerySet = " \"#<>'"sv;
constexpr std::string_view kPathSet = " \"#<>?`{}"sv;
constexpr std::string_view kUserinfoSet = " \"#<>?`{}/:;=@[\\]^|"sv;

std::string percent_encode(std::string_view value, std::string_view set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || set.find(c) != std::string_view::npos) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

Result<std::string> encode_userinfo(std::string_view component, std::string_view value) {
    if (has_tab_or_newline(value)) return refused(component, value, "holds a tab or line break");
    return percent_encode(value, kUserinfoSet);
}

bool is_dot_segment(std::string_view segment) {
    std::string lowered;
    for (const char c : segment)
        lowered += lower(c);
    return lowered == "." || lowered == "%2e" || lowered == ".." || lowered == ".%2e" ||
           lowered == "%2e." || lowered == "%2e%2e";
}

// A hostname that ends in a number is an IPv4 address to the URL parser, which rewrites every
// form but canonical dotted decimal.
bool ends_in_a_number(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    const size_t dot = host.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    if (last.empty()) return false;
    bool digits = true;
    for (const char c : last)
        digits = digits && is_ascii_digit(c);
    if (digits) return true;
    if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
    for (const char c : last.substr(2)) {
        if (!is_ascii_hex_digit(c)) return false;
    }
    return true;
}

bool is_dotted_decimal(std::string_view host) {
    int parts = 0;
    while (true) {
        const size_t dot = host.find('.');
        const std::string_view part = host.substr(0, dot);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || end != part.data() + part.size() || value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

}  // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty()) return std::string();
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool valid =
            is_ascii_alpha(c) || (i > 0 && (is_ascii_digit(c) || c == '+' || c == '-' || c == '.'));
        if (!valid) return refused("protocol", value, "is not a scheme");
        out += lower(c);
    }
    return out;
}

Result<std::string> canonicalize_username(std::string_view value) {
    return encode_userinfo("username", value);
}

Result<std::string> canonicalize_password(std::string_view value) {
    return encode_userinfo("password", value);
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    if (value.empty()) return std::string();
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return refused("hostname", value, "is not ASCII");
        if (byte <= 0x20 || byte == 0x7F || "#%/:<>?@[\\]^|"sv.find(c) != std::string_view::npos) {
            return refused("hostname", value, "holds a character that a host cannot hold");
        }
        out += lower(c);
    }
    for (size_t start = 0; start <= out.size();) {
        const size_t dot = std::min(out.find('.', start), out.size());
        if (std::string_view(out).substr(start, dot - start).starts_with("xn--")) {
            return refused("hostname", value, "holds an encoded international label");
        }
        start = dot + 1;
    }
    if (ends_in_a_number(out) && !is_dotted_decimal(out)) {
        return refused("hostname", value, "is a number but not a dotted-decimal IPv4 address");
    }
    return out;
}

Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') {
            return refused("hostname", value, "is not an IPv6 address");
        }
        out += lower(c);
    }
    return out;
}

Result<std::string> canonicalize_port(std::string_view value) {
    if (value.empty()) return std::string();
    unsigned port = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
    if (!is_ascii_digit(value[0]) || ec != std::errc() || end != value.data() + value.size() ||
        port > 65535) {
        return refused("port", value, "is not a port number");
    }
    return std::to_string(port);
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    if (has_tab_or_newline(value)) return refused("pathname", value, "holds a tab or line break");
    if (value.find('^') != std::string_view::npos) {
        return refused("pathname", value, "holds a `^`");
    }
    // Special schemes read "\" as "/". Text that does not start a path is read as if it
    // followed "/-", so that its first segment is never taken for a dot segment.
    std::string path(value);
    for (auto& c : path) {
        if (c == '\\') c = '/';
    }
    const bool leading_slash = path[0] == '/';
    std::string_view rest = path;
    if (leading_slash) rest.remove_prefix(1);
    bool first = true;
    std::string out;
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if ((leading_slash || !first) && is_dot_segment(segment)) {
            return refused("pathname", value, "holds a dot segment");
        }
        if (leading_slash || !first) out += '/';
        out += percent_encode(segment, kPathSet);
        first = false;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return out;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    if (value.find_first_of("?#\t\n\r") != std::string_view::npos) {
        return refused("pathname", value, "holds a character that ends an opaque path");
    }
    return percent_encode(value, kC0ControlSet);
}

Result<std::string> canonicalize_search(std::string_view value) {
    if (has_tab_or_newline(value)) return refused("search", value, "holds a tab or line break");
    return percent_encode(value, kSpecialQuerySet);
}

Result<std::string> canonicalize_hash(std::string_view value) {
    if (has_tab_or_newline(value)) return refused("hash", value, "holds a tab or line break");
    return percent_encode(value, kFragmentSet);
}

bool is_ipv6_hostname_pattern(std::string_view value) {
    if (value.size() < 2) return false;
    return value[0] == '[' || (value[0] == '{' && value[1] == '[') ||
           (value[0] == '\\' && value[1] == '[');
}

}  // namespace orvane::url_pattern
