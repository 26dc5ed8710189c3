#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// An absolute URL as the WHATWG URL standard reads it, for the schemes and forms this program
// meets: scheme and host in lower case, a scheme's default port dropped, an empty path of a
// special scheme given as "/".
struct Url {
    std::string scheme;  // without ":"
    std::string username;
    std::string password;
    bool has_host = false;
    std::string host;
    std::optional<uint16_t> port;  // absent when not given or equal to the scheme's default
    std::string path;
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    // The port in effect: the given one, else the scheme's default, else none.
    std::optional<uint16_t> effective_port() const;
    // Serialised form (the standard's href).
    std::string href() const;
    // "scheme://host[:port]" for schemes with a host, "null" otherwise.
    std::string origin() const;
    bool same_origin(const Url& other) const;
    bool operator==(const Url&) const = default;
};

Result<Url> parse_url(std::string_view text);

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443, "ftp" 21).
std::optional<uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace orvane
