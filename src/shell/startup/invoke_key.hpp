#pragma once

#include <string>

#include "base/result.hpp"

namespace orvane::shell {

// A fresh per-launch invoke key: 16 bytes from the system's entropy source as 20 Z85 digits.
Result<std::string> make_invoke_key();

}  // namespace orvane::shell
