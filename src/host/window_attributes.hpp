#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/service.hpp"

namespace orvane::host {

enum class TitleBarStyle { Visible = 0, Transparent = 1, Overlay = 2 };

// What the backend needs to make one window and the web view that fills it. Sizes and
// positions are logical points.
struct WindowAttributes {
    std::string label;
    std::string url;
    std::optional<std::string> user_agent;
    std::string title;
    double width = 800;
    double height = 600;
    std::optional<double> min_width, min_height, max_width, max_height;
    std::optional<double> x, y;
    bool center = false;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool maximized = false;
    bool fullscreen = false;
    bool always_on_top = false;
    bool drag_drop_enabled = true;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool hidden_title = false;
    // User scripts, in injection order, at document start.
    std::vector<PageScript> scripts;
};

}  // namespace orvane::host
