#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane::url_pattern {

// The encoding callbacks of URL-pattern components: each puts a fixed piece of pattern text
// into the form the URL parser gives that component, so that it compares equal to the
// component of a parsed address. Where the URL parser would rewrite a piece beyond
// percent-encoding and lower-casing (dot segments, IPv4 numbers in other forms than dotted
// decimal, percent-escapes and international names in hosts, tabs and line breaks that it
// drops, text after a delimiter that it cuts off), the piece is refused: the pattern fails to
// compile rather than match other addresses than it seems to say.
Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

// Whether a hostname pattern is written as an IPv6 address ("[", "\[" or "{[" first).
bool is_ipv6_hostname_pattern(std::string_view value);

}  // namespace orvane::url_pattern
