#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace orvane::url_pattern {

// The encoding callbacks of URL-pattern components: each puts a fixed piece of pattern text
// into the form the URL reader gives that component, through the reader's own rules (its
// scheme and port states, host parser, path states and percent-encode sets), so that it
// compares equal to the component of a parsed address. Tabs and line breaks are dropped, as the
// reader drops them. A piece that the reader would cut short, or that it refuses, is refused:
// the pattern fails to compile rather than match other addresses than it seems to say.
Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
// A host of a special scheme (a domain, an IPv4 or an IPv6 address), and any other scheme's.
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_opaque_hostname(std::string_view value);
// ASCII digits only; the number, without leading zeros.
Result<std::string> canonicalize_port(std::string_view value);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
// A special scheme's query also encodes "'".
Result<std::string> canonicalize_special_search(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

// A whole port pattern for a scheme: when it is a number, the number as the reader keeps it,
// and empty for the scheme's default port ("0443" for "https" is ""). Anything else unchanged.
Result<std::string> port_for_scheme(std::string_view port, std::string_view scheme);

}  // namespace orvane::url_pattern
