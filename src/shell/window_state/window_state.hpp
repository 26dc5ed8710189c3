#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace orvane::shell::window_state {

// The saved state of one window, in physical pixels. The member order is the file's.
struct WindowState {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t prev_x = 0;
    int32_t prev_y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    bool operator==(const WindowState&) const = default;
    // An entry equal to the default in every field counts as no saved state.
    bool is_default() const { return *this == WindowState{}; }
};

// Window label to saved state.
using WindowStates = std::map<std::string, WindowState>;

}  // namespace orvane::shell::window_state
