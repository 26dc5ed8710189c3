#pragma once

#include <cstdint>
#include <span>

#include "base/result.hpp"

namespace orvane {

// Fills the buffer from the system's entropy source, at most 256 bytes per request.
Status fill_random(std::span<uint8_t> buffer);

}  // namespace orvane
