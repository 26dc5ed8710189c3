#pragma once

#include <string_view>

namespace orvane::shell {

// The path of "<scheme>://<host>/<path>?<query>", without its leading "/" and still encoded.
std::string_view request_path(std::string_view uri);

}  // namespace orvane::shell
