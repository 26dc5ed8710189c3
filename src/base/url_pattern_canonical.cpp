/*
 * Turns one component's pattern text into the form the URL parser would give that component, by
 * sending it through the parser's own pieces. Every function first removes tabs and line breaks,
 * then percent-encodes the text, reads it as a host or port, parses it as a protocol, or reads it
 * as a path. Each failure becomes an "invalid URL pattern" error naming the component and the
 * value as it was given.
 */
#include "base/url_pattern_canonical.hpp"

#include "base/ascii.hpp"
#include "base/percent_encode.hpp"
#include "base/url.hpp"

namespace orvane::url_pattern {

namespace {

Error refused(std::string_view component, std::string_view value, std::string_view reason) {
    return Error{"invalid URL pattern: " + std::string(component) + " `" + std::string(value) +
                 "` " + std::string(reason)};
}

std::string without_tabs_and_line_breaks(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\t' && c != '\n' && c != '\r') out += c;
    }
    return out;
}

Result<std::string> hostname(std::string_view value, bool special) {
    // Empty text is accepted as an empty hostname without being parsed.
    if (value.empty()) return std::string();
    const std::string text = without_tabs_and_line_breaks(value);
    // The host state ends at these; a piece holding one would be cut short.
    bool inside_brackets = false;
    for (const char c : text) {
        if (c == '[') inside_brackets = true;
        if (c == ']') inside_brackets = false;
        // "a/b" or "a:80" is refused here, while the bracket rule lets "[::1]" through.
        if (c == '/' || c == '?' || c == '#' || (special && c == '\\') ||
            (c == ':' && !inside_brackets)) {
            return refused("hostname", value, "holds a character that ends a host");
        }
    }
    auto host = parse_host(text, special);
    if (!host) return refused("hostname", value, "is not a host: " + host.error().message);
    // Only the serialised text is kept; the host's kind is dropped.
    return std::move(host->text);
}

Result<std::string> encoded(std::string_view value, EncodeSet set) {
    return percent_encode(without_tabs_and_line_breaks(value), set);
}

}  // namespace

Result<std::string> canonicalize_protocol(std::string_view value) {
    if (value.empty()) return std::string();
    const std::string text = without_tabs_and_line_breaks(value);
    // "HTTPS" gives "https". The scheme must equal the whole text lowercased, so "a:b", whose
    // scheme parses as "a", is refused.
    auto url = parse_url(text + "://dummy.test");
    if (!url || url->scheme != ascii_lowercase(text)) {
        return refused("protocol", value, "is not a scheme");
    }
    return std::move(url->scheme);
}

Result<std::string> canonicalize_username(std::string_view value) {
    return encoded(value, EncodeSet::Userinfo);
}

Result<std::string> canonicalize_password(std::string_view value) {
    return encoded(value, EncodeSet::Userinfo);
}

Result<std::string> canonicalize_hostname(std::string_view value) {
    return hostname(value, true);
}

Result<std::string> canonicalize_opaque_hostname(std::string_view value) {
    return hostname(value, false);
}

Result<std::string> canonicalize_port(std::string_view value) {
    const std::string text = without_tabs_and_line_breaks(value);
    // With an empty scheme no port is a default, so nothing is dropped for being one; a read that
    // yields no number gives empty text.
    auto port = read_port(text, "");
    if (!port) return refused("port", value, "is not a port number");
    return *port ? std::to_string(**port) : std::string();
}

Result<std::string> port_for_scheme(std::string_view port, std::string_view scheme) {
    const std::string text = without_tabs_and_line_breaks(port);
    // Empty text, or text holding any byte that is not a digit, is returned as given, without even
    // removing tabs.
    if (text.empty()) return std::string(port);
    for (const char c : text) {
        if (!is_ascii_digit(c)) return std::string(port);
    }
    auto number = read_port(text, scheme);
    if (!number) return refused("port", port, "is not a port number");
    return *number ? std::to_string(**number) : std::string();
}

Result<std::string> canonicalize_pathname(std::string_view value) {
    if (value.empty()) return std::string();
    // Text that does not start a path is read after "/-", so that its first segment is never
    // taken for a dot segment, and the two are cut off again.
    const bool leading_slash = value[0] == '/';
    std::string path =
        read_path(leading_slash ? std::string(value) : "/-" + std::string(value), true);
    if (!leading_slash) path.erase(0, 2);
    return path;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
    // The raw value is checked for "?" and "#", which would end an opaque path.
    if (value.find_first_of("?#") != std::string_view::npos) {
        return refused("pathname", value, "holds a character that ends an opaque path");
    }
    return encoded(value, EncodeSet::C0Control);
}

Result<std::string> canonicalize_special_search(std::string_view value) {
    return encoded(value, EncodeSet::SpecialQuery);
}

Result<std::string> canonicalize_search(std::string_view value) {
    return encoded(value, EncodeSet::Query);
}

Result<std::string> canonicalize_hash(std::string_view value) {
    return encoded(value, EncodeSet::Fragment);
}

}  // namespace orvane::url_pattern
