#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.hpp"
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

// The most RGBA data one image may hold: 64 MiB, a 4096 x 4096 picture, far beyond any icon.
inline constexpr size_t kMaxImageBytes = size_t{64} << 20;

// Pixels made by a page: 4 bytes per pixel, rows top to bottom.
class Image : public Resource {
  public:
    // Refused unless `rgba` holds exactly width x height x 4 bytes and that is within
    // kMaxImageBytes, so nothing that reads the image can run past its data.
    static Result<std::shared_ptr<Image>> from_rgba(std::string rgba, uint32_t width,
                                                    uint32_t height);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    const std::string& rgba() const { return rgba_; }

  private:
    Image(std::string rgba, uint32_t width, uint32_t height)
        : rgba_(std::move(rgba)), width_(width), height_(height) {}

    std::string rgba_;
    uint32_t width_;
    uint32_t height_;
};

}  // namespace orvane::shell
