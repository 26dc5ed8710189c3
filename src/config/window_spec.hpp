#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/url.hpp"
#include "config/window_url.hpp"

namespace orvane::config {

enum class TitleBarStyle : uint8_t { Visible = 0, Transparent = 1, Overlay = 2 };
enum class Theme : uint8_t { Light, Dark };
enum class BackgroundThrottling : uint8_t { Disabled, Suspend, Throttle };
enum class ScrollBarStyle : uint8_t { Default, FluentOverlay };

// Logical points.
struct LogicalPosition {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPosition&) const = default;
};

struct OverflowMargin {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const OverflowMargin&) const = default;
};

// Keep the window inside its monitor: on or off, or with a margin.
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;
    bool operator==(const Color&) const = default;
};

struct WindowEffects {
    std::vector<std::string> effects;
    std::optional<std::string> state;
    std::optional<double> radius;
    std::optional<Color> color;
    bool operator==(const WindowEffects&) const = default;
};

// How one window and the web view that fills it are made. Members follow the configuration
// keys in order (`userAgent` is `user_agent`); the defaults are those of a window given no
// settings.
struct WindowSpec {
    std::string label = "main";
    bool create = true;
    WindowUrl url = AppPath{"index.html"};
    std::optional<std::string> user_agent;
    bool drag_drop_enabled = true;
    bool center = false;
    // A position counts only when both are present (see position()).
    std::optional<double> x;
    std::optional<double> y;
    double width = 800;
    double height = 600;
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<PreventOverflow> prevent_overflow;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = "Brelo App";
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname;
    bool no_redirection_bitmap = false;
    std::optional<Theme> theme;  // absent: follow the system
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow = true;
    std::optional<WindowEffects> window_effects;
    bool incognito = false;
    std::optional<std::string> parent;  // label of the parent window
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools;
    std::optional<Color> background_color;
    std::optional<BackgroundThrottling> background_throttling;
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::filesystem::path> data_directory;
    std::optional<std::array<uint8_t, 16>> data_store_identifier;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    bool limit_navigations_to_app_bound_domains = false;
    std::optional<std::string> activity_name;
    std::optional<std::string> created_by_activity_name;
    std::optional<std::string> requested_by_scene_identifier;
    bool general_autofill_enabled = true;

    // The configured position, only when both coordinates are given; otherwise the host places
    // the window itself.
    std::optional<LogicalPosition> position() const {
        if (!x || !y) return std::nullopt;
        return LogicalPosition{*x, *y};
    }

    bool operator==(const WindowSpec&) const = default;
};

}  // namespace orvane::config
