/*
 * Builds RGBA icons that either borrow a span of pixels or own a vector. Both factories check that
 * the byte count equals width times height times four before constructing. rgba() gives a
 * read-only view of whichever storage is held.
 */
#include "config/rgba_icon.hpp"

namespace orvane::config {

namespace {

Status check_size(size_t bytes, uint32_t width, uint32_t height) {
    // The product is computed in 64 bits so it cannot wrap. For example, 64x64 needs 16384 bytes.
    const uint64_t expected = uint64_t{width} * height * 4;
    if (bytes == expected) return {};
    return Error{"an RGBA icon of " + std::to_string(width) + "x" + std::to_string(height) +
                 " needs " + std::to_string(expected) + " bytes, got " + std::to_string(bytes)};
}

}  // namespace

Result<RgbaIcon> RgbaIcon::borrowed(std::span<const uint8_t> pixels, uint32_t width,
                                    uint32_t height) {
    // The span is kept as is, so the caller's pixels must outlive the icon.
    if (auto size = check_size(pixels.size(), width, height); !size) {
        return std::move(size).take_error();
    }
    return RgbaIcon(pixels, width, height);
}

Result<RgbaIcon> RgbaIcon::owned(std::vector<uint8_t> pixels, uint32_t width, uint32_t height) {
    if (auto size = check_size(pixels.size(), width, height); !size) {
        return std::move(size).take_error();
    }
    return RgbaIcon(std::move(pixels), width, height);
}

std::span<const uint8_t> RgbaIcon::rgba() const {
    // A borrowed icon returns its span. An owned one gives a view of its vector that stays valid
    // while the icon lives.
    if (const auto* view = std::get_if<std::span<const uint8_t>>(&pixels_)) return *view;
    return std::get<std::vector<uint8_t>>(pixels_);
}

}  // namespace orvane::config
