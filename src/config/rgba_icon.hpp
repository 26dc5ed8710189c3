#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace orvane::config {

// A raw image: rows from the top-left, four bytes a pixel (red, green, blue, alpha), straight
// alpha. The pixels are static data the icon borrows, or a buffer it owns.
class RgbaIcon {
  public:
    // Static pixels whose size is checked when the program is compiled.
    template <uint32_t Width, uint32_t Height, size_t N>
    static RgbaIcon from_static(const uint8_t (&pixels)[N]) {
        static_assert(N == size_t{Width} * Height * 4, "an RGBA icon has four bytes a pixel");
        return RgbaIcon(std::span<const uint8_t>(pixels, N), Width, Height);
    }
    static Result<RgbaIcon> borrowed(std::span<const uint8_t> pixels, uint32_t width,
                                     uint32_t height);
    static Result<RgbaIcon> owned(std::vector<uint8_t> pixels, uint32_t width, uint32_t height);

    std::span<const uint8_t> rgba() const;
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    bool is_borrowed() const { return std::holds_alternative<std::span<const uint8_t>>(pixels_); }

  private:
    RgbaIcon(std::variant<std::span<const uint8_t>, std::vector<uint8_t>> pixels, uint32_t width,
             uint32_t height)
        : pixels_(std::move(pixels)), width_(width), height_(height) {}

    std::variant<std::span<const uint8_t>, std::vector<uint8_t>> pixels_;
    uint32_t width_;
    uint32_t height_;
};

}  // namespace orvane::config
