#pragma once

#include "base/result.hpp"
#include "config/builtin_values.hpp"
#include "config/window_spec.hpp"

namespace orvane::config {

// The program's one window, "main", showing the content address. Fails with the URL parser's
// error when the content address does not parse.
Result<WindowSpec> builtin_window_spec(const BuiltinValues& values);

}  // namespace orvane::config
