#include "shell/services/image.hpp"

namespace orvane::shell {

// The size bound is checked before the length, so an oversized request is refused with the limit
// message whatever data came with it.
Result<std::shared_ptr<Image>> Image::from_rgba(std::string rgba, uint32_t width, uint32_t height) {
    // Two 32-bit factors cannot overflow 64 bits; the factor 4 is applied after the bound.
    const uint64_t pixels = uint64_t{width} * uint64_t{height};
    const std::string dimensions = std::to_string(width) + "x" + std::to_string(height);
    // For example, 4096 x 4096 is 16,777,216 pixels, exactly kMaxImageBytes / 4, so it passes,
    // while 4097 x 4096 does not.
    if (pixels > kMaxImageBytes / 4) {
        return Error{"an image of " + dimensions + " pixels is larger than the limit of " +
                     std::to_string(kMaxImageBytes) + " bytes of RGBA data"};
    }
    const uint64_t expected = pixels * 4;
    if (rgba.size() != expected) {
        return Error{"an image of " + dimensions + " pixels needs " + std::to_string(expected) +
                     " bytes of RGBA data, not " + std::to_string(rgba.size())};
    }
    return std::shared_ptr<Image>(new Image(std::move(rgba), width, height));
}

}  // namespace orvane::shell
