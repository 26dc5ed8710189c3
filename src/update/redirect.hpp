#pragma once

#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"

namespace orvane::update {

// The statuses whose Location the client follows.
bool is_redirect_status(long status);

// The address a redirect's Location names, read against the address that answered.
Result<Url> redirect_target(const Url& current, std::string_view location);

}  // namespace orvane::update
