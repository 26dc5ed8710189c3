#pragma once

#include <string>
#include <string_view>

namespace orvane::shell {

// The path of a scheme request's address as the URL reader gives it, without its leading "/"
// and still percent-encoded; empty when the address does not read or has no path.
std::string request_path(std::string_view uri);

}  // namespace orvane::shell
