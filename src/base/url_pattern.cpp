#include "base/url_pattern.hpp"

#include <charconv>

#include "base/url_pattern_canonical.hpp"

namespace orvane {

namespace {

std::string strip_prefix(std::string value, char c) {
    if (!value.empty() && value.front() == c) value.erase(0, 1);
    return value;
}

std::string strip_suffix(std::string value, char c) {
    if (!value.empty() && value.back() == c) value.pop_back();
    return value;
}

}  // namespace

Result<UrlPattern> UrlPattern::create(const UrlPatternInit& init) {
    std::string protocol = strip_suffix(init.protocol.value_or("*"), ':');
    std::string username = init.username.value_or("*");
    std::string password = init.password.value_or("*");
    std::string hostname = init.hostname.value_or("*");
    std::string port = init.port.value_or("*");
    std::string pathname = init.pathname.value_or("*");
    std::string search = strip_prefix(init.search.value_or("*"), '?');
    std::string hash = strip_prefix(init.hash.value_or("*"), '#');
    if (auto default_port_number = default_port(protocol);
        default_port_number && port == std::to_string(*default_port_number)) {
        port.clear();
    }

    using namespace url_pattern;
    UrlPattern pattern;
    const auto compile = [](Component& component, std::string_view text, EncodingCallback encode,
                            const ComponentOptions& options) -> Status {
        auto compiled = Component::compile(text, encode, options);
        if (!compiled) return std::move(compiled).take_error();
        component = std::move(*compiled);
        return {};
    };
    Status status = compile(pattern.protocol_, protocol, canonicalize_protocol, kDefaultOptions);
    if (status)
        status = compile(pattern.username_, username, canonicalize_username, kDefaultOptions);
    if (status)
        status = compile(pattern.password_, password, canonicalize_password, kDefaultOptions);
    if (status) {
        status = compile(
            pattern.hostname_, hostname,
            is_ipv6_hostname_pattern(hostname) ? canonicalize_ipv6_hostname : canonicalize_hostname,
            kHostnameOptions);
    }
    if (status) status = compile(pattern.port_, port, canonicalize_port, kDefaultOptions);
    if (status) {
        if (matches_special_scheme(pattern.protocol_)) {
            status = compile(pattern.pathname_, pathname, canonicalize_pathname, kPathnameOptions);
        } else {
            status =
                compile(pattern.pathname_, pathname, canonicalize_opaque_pathname, kDefaultOptions);
        }
    }
    if (status) status = compile(pattern.search_, search, canonicalize_search, kDefaultOptions);
    if (status) status = compile(pattern.hash_, hash, canonicalize_hash, kDefaultOptions);
    if (!status) return std::move(status).take_error();
    return pattern;
}

bool UrlPattern::matches(const Url& url) const {
    // The short, most telling components first; the answer does not depend on the order.
    if (!protocol_.matches(url.scheme)) return false;
    if (url.host.find(':') != std::string::npos) {
        if (!hostname_.matches("[" + url.host + "]")) return false;
    } else if (!hostname_.matches(url.host)) {
        return false;
    }
    char digits[8];
    std::string_view port;
    if (url.port) {
        const auto written = std::to_chars(digits, digits + sizeof digits, *url.port);
        port = std::string_view(digits, static_cast<size_t>(written.ptr - digits));
    }
    return port_.matches(port) && username_.matches(url.username) &&
           password_.matches(url.password) && pathname_.matches(url.path) &&
           search_.matches(url.query ? std::string_view(*url.query) : std::string_view()) &&
           hash_.matches(url.fragment ? std::string_view(*url.fragment) : std::string_view());
}

}  // namespace orvane
