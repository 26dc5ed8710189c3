/*
 * Returns the program's 32 by 32 RGBA window icon, its pixels compiled in from the included byte
 * table.
 */
#include "config/default_window_icon.hpp"

namespace orvane::config {

namespace {

alignas(4) constexpr uint8_t kPixels[] = {
#include "config/default_window_icon_pixels.inc"
};

}  // namespace

RgbaIcon default_window_icon() {
    return RgbaIcon::from_static<32, 32>(kPixels);
}

}  // namespace orvane::config
