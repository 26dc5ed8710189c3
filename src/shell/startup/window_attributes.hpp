#pragma once

#include "config/window_spec.hpp"
#include "host/window_attributes.hpp"

namespace orvane::shell {

// What the backend needs of a configured window.
host::WindowAttributes window_attributes_from(const config::WindowSpec& spec);

}  // namespace orvane::shell
