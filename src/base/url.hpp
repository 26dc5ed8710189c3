#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/url_host.hpp"

namespace orvane {

// A URL as the URL Standard's basic URL parser gives it, for every scheme: special ones (http,
// https, ws, wss, ftp, file) and the rest (ipc, brelo, about, data, ...).
struct Url {
    std::string scheme;  // lower case, without ":"
    std::string username;
    std::string password;
    HostKind host_kind = HostKind::None;
    std::string host;              // serialised: an IPv6 address in brackets
    std::optional<uint16_t> port;  // absent when not given or equal to the scheme's default
    std::string path;              // serialised, as the pathname getter gives it
    bool opaque_path = false;      // "mailto:x", "data:,x": a path that is not a list of segments
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    bool has_host() const { return host_kind != HostKind::None; }
    bool special() const;
    // The port in effect: the given one, else the scheme's default, else none.
    std::optional<uint16_t> effective_port() const;

    // Serialised form (the standard's href).
    std::string href() const;
    // Serialised origin: "scheme://host[:port]" for http, https, ws, wss, ftp and a blob URL of
    // an http(s) address; "null" (an opaque origin) otherwise.
    std::string origin() const;
    // Same tuple origin; URLs with opaque origins are never the same origin.
    bool same_origin(const Url& other) const;

    // The getters of the standard's URL object.
    std::string protocol() const { return scheme + ":"; }
    std::string host_and_port() const;  // the host getter: host and ":port" when there is one
    std::string search() const;         // "" for an absent or empty query, else "?" and it
    std::string hash() const;           // "" for an absent or empty fragment, else "#" and it

    bool operator==(const Url&) const = default;
};

// The basic URL parser. Relative input resolves against `base`; without one it fails.
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

// The port state's rule: ASCII digits, at most 65535, absent when it is the scheme's default
// (or when `digits` is empty).
Result<std::optional<uint16_t>> read_port(std::string_view digits, std::string_view scheme);

// The path states alone, from "path start" as a state override: dot segments resolved, the path
// set percent-encoded, "?" and "#" encoded too. `special` chooses a special scheme's rules.
std::string read_path(std::string_view input, bool special);

inline constexpr std::string_view kSpecialSchemes[] = {"ftp", "file", "http", "https", "ws", "wss"};
bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443, "ftp" 21).
std::optional<uint16_t> default_port(std::string_view scheme);

}  // namespace orvane
