#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/builtin_values.hpp"
#include "config/shell_config.hpp"

namespace orvane::config {

// The built-in configuration from its literals. Fails with the URL parser's error when the
// content address, which is the window's address too, does not parse. Without update endpoints
// of its own the hosted site's "/downloads/latest.json" is the one endpoint.
Result<ShellConfig> build_shell_config(const BuiltinValues& values);

// The self-update service's settings as JSON text, `endpoints` before `pubkey`.
std::string update_settings_json(const std::vector<std::string>& endpoints,
                                 std::string_view pubkey);

}  // namespace orvane::config
