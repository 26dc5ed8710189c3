/*
 * Compiles a URL pattern from its eight component texts and matches a parsed Url against it.
 * create fills each absent component with "*", drops one trailing ":" from the protocol and one
 * leading "?" or "#" from search and hash, and rewrites a numeric port for a scheme that has a
 * default port. It then compiles the components in order, protocol first, because whether the
 * protocol pattern can match a special scheme chooses the rules for hostname, pathname and search.
 * The first component that fails to compile ends create with its error. matches compares each
 * field of the Url with its compiled component.
 */
#include "base/url_pattern.hpp"

#include <charconv>

#include "base/ascii.hpp"
#include "base/url_pattern_canonical.hpp"

namespace orvane {

namespace {

std::string strip_prefix(std::string value, char c) {
    if (!value.empty() && value.front() == c) value.erase(0, 1);
    return value;
}

// Only one character is removed, so "http::" keeps "http:".
std::string strip_suffix(std::string value, char c) {
    if (!value.empty() && value.back() == c) value.pop_back();
    return value;
}

}  // namespace

std::string escape_pattern_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Each such character gets its own backslash, so "a+b" becomes "a\\+b"; all other bytes,
        // non-ASCII ones too, are copied unchanged.
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init) {
    std::string protocol = strip_suffix(init.protocol.value_or("*"), ':');
    std::string username = init.username.value_or("*");
    std::string password = init.password.value_or("*");
    std::string hostname = init.hostname.value_or("*");
    std::string port = init.port.value_or("*");
    std::string pathname = init.pathname.value_or("*");
    std::string search = strip_prefix(init.search.value_or("*"), '?');
    std::string hash = strip_prefix(init.hash.value_or("*"), '#');

    using namespace url_pattern;
    // A port is read as the reader reads it before the default-port rule: "0443" for https
    // is the default port, as it is in an address.
    if (const std::string scheme = ascii_lowercase(protocol); default_port(scheme)) {
        // port_for_scheme gives back the text unchanged when it is empty or holds any byte that is
        // not a digit, so pattern syntax such as "*" or ":id" reaches the compiler as written.
        auto canonical = port_for_scheme(port, scheme);
        if (!canonical) return std::move(canonical).take_error();
        port = std::move(*canonical);
    }

    UrlPattern pattern;
    // The component is replaced only when compiling succeeds; otherwise the error is handed back
    // and the member keeps its default.
    const auto compile = [](Component& component, std::string_view text, EncodingCallback encode,
                            const ComponentOptions& options) -> Status {
        auto compiled = Component::compile(text, encode, options);
        if (!compiled) return std::move(compiled).take_error();
        component = std::move(*compiled);
        return {};
    };
    Status status = compile(pattern.protocol_, protocol, canonicalize_protocol, kDefaultOptions);
    // The other components are read by the rules of a special scheme when the protocol
    // pattern can match one.
    const bool special = status && matches_special_scheme(pattern.protocol_);
    if (status)
        status = compile(pattern.username_, username, canonicalize_username, kDefaultOptions);
    if (status)
        status = compile(pattern.password_, password, canonicalize_password, kDefaultOptions);
    if (status) {
        status = compile(pattern.hostname_, hostname,
                         special ? canonicalize_hostname : canonicalize_opaque_hostname,
                         kHostnameOptions);
    }
    if (status) status = compile(pattern.port_, port, canonicalize_port, kDefaultOptions);
    if (status) {
        status = special
                     ? compile(pattern.pathname_, pathname, canonicalize_pathname, kPathnameOptions)
                     : compile(pattern.pathname_, pathname, canonicalize_opaque_pathname,
                               kDefaultOptions);
    }
    if (status) {
        status =
            compile(pattern.search_, search,
                    special ? canonicalize_special_search : canonicalize_search, kDefaultOptions);
    }
    if (status) status = compile(pattern.hash_, hash, canonicalize_hash, kDefaultOptions);
    if (!status) return std::move(status).take_error();
    return pattern;
}

bool UrlPattern::matches(const Url& url) const {
    // The short, most telling components first; the answer does not depend on the order.
    if (!protocol_.matches(url.scheme) || !hostname_.matches(url.host)) return false;
    // The port is written in decimal into this buffer; with no port, port stays an empty view,
    // which is what the port component is matched against.
    char digits[8];
    std::string_view port;
    if (url.port) {
        const auto written = std::to_chars(digits, digits + sizeof digits, *url.port);
        port = std::string_view(digits, static_cast<size_t>(written.ptr - digits));
    }
    // The && chain stops at the first component that does not match.
    return port_.matches(port) && username_.matches(url.username) &&
           password_.matches(url.password) && pathname_.matches(url.path) &&
           search_.matches(url.query ? std::string_view(*url.query) : std::string_view()) &&
           hash_.matches(url.fragment ? std::string_view(*url.fragment) : std::string_view());
}

}  // namespace orvane
