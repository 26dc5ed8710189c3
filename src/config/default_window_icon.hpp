#pragma once

#include "config/rgba_icon.hpp"

namespace orvane::config {

// The program's 32 x 32 window icon over static pixels: a white rounded square bearing the
// product's emblem. Drawn by scripts/make-icon.py.
RgbaIcon default_window_icon();

}  // namespace orvane::config
