/*
 * Implements the Url serialisers, the origin checks, the port rule and the default-port table.
 * href rebuilds the string from the stored fields. origin and same_origin give tuple origins to
 * http, https, ws, wss and ftp. They unwrap a blob URL whose path parses as an http(s) URL and
 * give every other URL an opaque origin.
 */
#include "base/url.hpp"

#include <charconv>

#include "base/ascii.hpp"

namespace orvane {

bool is_special_scheme(std::string_view scheme) {
    for (const std::string_view special : kSpecialSchemes) {
        if (scheme == special) return true;
    }
    return false;
}

std::optional<uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

// Digits accumulate in 32 bits, and the read fails as soon as the value passes 65535, so long
// inputs cannot overflow: "65536" fails at its last digit. Empty input means no port.
Result<std::optional<uint16_t>> read_port(std::string_view digits, std::string_view scheme) {
    if (digits.empty()) return std::optional<uint16_t>();
    uint32_t value = 0;
    for (const char c : digits) {
        if (!is_ascii_digit(c)) return Error{"invalid URL: port is not a number"};
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 65535) return Error{"invalid URL: port out of range"};
    }
    // A port equal to the default is dropped, so "https" with "443" stores no port and href omits
    // it. Schemes without a default never match.
    if (default_port(scheme) == value) return std::optional<uint16_t>();
    return std::optional<uint16_t>(static_cast<uint16_t>(value));
}

bool Url::special() const {
    return is_special_scheme(scheme);
}

// "http" with no stored port gives 80; "ipc" with none gives nothing.
std::optional<uint16_t> Url::effective_port() const {
    if (port) return port;
    return default_port(scheme);
}

std::string Url::host_and_port() const {
    if (!port) return host;
    return host + ":" + std::to_string(*port);
}

std::string Url::search() const {
    if (!query || query->empty()) return "";
    return "?" + *query;
}

std::string Url::hash() const {
    if (!fragment || fragment->empty()) return "";
    return "#" + *fragment;
}

// The 16 extra bytes cover the fixed separators and a five-digit port.
std::string Url::href() const {
    std::string out;
    out.reserve(scheme.size() + username.size() + password.size() + host.size() + path.size() +
                (query ? query->size() : 0) + (fragment ? fragment->size() : 0) + 16);
    out += scheme;
    out += ':';
    if (has_host()) {
        out += "//";
        // A password without a username still writes ":password@".
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ':';
                out += password;
            }
            out += '@';
        }
        out += host;
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    } else if (!opaque_path && path.starts_with("//")) {
        // Without it the empty first segment would read back as an authority.
        out += "/.";
    }
    out += path;
    // A present but empty query still writes "?", unlike search().
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

namespace {

bool has_tuple_origin(const Url& url) {
    return url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" ||
           url.scheme == "wss" || url.scheme == "ftp";
}

// A blob URL's origin is that of the address in its path, when that is an http(s) address.
std::optional<Url> blob_inner(const Url& url) {
    if (url.scheme != "blob") return std::nullopt;
    auto inner = parse_url(url.path);
    if (!inner || (inner->scheme != "http" && inner->scheme != "https")) return std::nullopt;
    return std::move(*inner);
}

}  // namespace

std::string Url::origin() const {
    if (auto inner = blob_inner(*this)) return inner->origin();
    if (!has_tuple_origin(*this)) return "null";
    std::string out = scheme + "://" + host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

bool Url::same_origin(const Url& other) const {
    // Either side may be a blob URL and is unwrapped before comparing.
    if (auto inner = blob_inner(*this)) return inner->same_origin(other);
    if (auto inner = blob_inner(other)) return same_origin(*inner);
    if (!has_tuple_origin(*this) || !has_tuple_origin(other)) return false;
    return scheme == other.scheme && host == other.host && port == other.port;
}

}  // namespace orvane
