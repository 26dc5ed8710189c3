#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane {

// What a URL's host is. None is the absent host of "mailto:x" or "a:/b"; Empty the empty
// host of "file:///x" or "a://".
enum class HostKind : uint8_t { None, Domain, Ipv4, Ipv6, Opaque, Empty };

struct Host {
    HostKind kind = HostKind::None;
    std::string text;  // serialised: an IPv6 address in brackets, compressed
};

// The URL Standard's host parser: a special scheme's host is percent-decoded, mapped to ASCII
// by UTS #46 (see domain_to_ascii.hpp), checked for forbidden code points and read as an IPv4
// address when it ends in a number; any other scheme's host is opaque, checked and
// percent-encoded. "[...]" is an IPv6 address for both.
Result<Host> parse_host(std::string_view input, bool special);

// Whether the text ends in a number, which makes the host parser read it as an IPv4 address.
bool ends_in_a_number(std::string_view domain);

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

}  // namespace orvane
