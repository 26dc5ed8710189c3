/*
 * Plain value types for sizes, positions, cursor coordinates, monitors and the light or dark
 * theme, with defaulted equality on size and position.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::host {

// Device pixels, measured from the top-left corner of the primary display.
struct PhysicalSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
    // Signed, so a point left of or above the origin can be held.
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PhysicalPosition&) const = default;
};

struct CursorPosition {
    double x = 0;
    double y = 0;
};

struct Monitor {
    std::optional<std::string> name;
    PhysicalSize size;
    PhysicalPosition position;
    PhysicalSize work_area_size;
    PhysicalPosition work_area_position;
    double scale_factor = 1;
};

enum class Theme { Light, Dark };

inline const char* theme_name(Theme theme) {
    // Every theme other than Dark is named "light".
    return theme == Theme::Dark ? "dark" : "light";
}

}  // namespace orvane::host
