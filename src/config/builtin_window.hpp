#pragma once

#include "base/url.hpp"
#include "config/window_spec.hpp"

namespace orvane::config {

// The program's one window, "main", showing the content address.
WindowSpec builtin_window_spec(const Url& content_address);

}  // namespace orvane::config
