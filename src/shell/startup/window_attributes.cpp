/*
 * Copies a configured window spec field by field into the backend's window attributes. Only the
 * URL, the position and the title bar style are converted.
 */
#include "shell/startup/window_attributes.hpp"

#include "config/window_url.hpp"

namespace orvane::shell {

host::WindowAttributes window_attributes_from(const config::WindowSpec& spec) {
    host::WindowAttributes a;
    a.label = spec.label;
    // The URL is rendered to text by the config's formatter.
    a.url = config::window_url_text(spec.url);
    a.user_agent = spec.user_agent;
    a.title = spec.title;
    a.width = spec.width;
    a.height = spec.height;
    a.min_width = spec.min_width;
    a.min_height = spec.min_height;
    a.max_width = spec.max_width;
    a.max_height = spec.max_height;
    // x and y are set only when the spec yields a position; otherwise they keep the attributes'
    // defaults.
    if (auto position = spec.position()) {
        a.x = position->x;
        a.y = position->y;
    }
    a.center = spec.center;
    a.resizable = spec.resizable;
    a.maximizable = spec.maximizable;
    a.minimizable = spec.minimizable;
    a.closable = spec.closable;
    a.decorations = spec.decorations;
    a.visible = spec.visible;
    a.focus = spec.focus;
    a.maximized = spec.maximized;
    a.fullscreen = spec.fullscreen;
    a.always_on_top = spec.always_on_top;
    a.drag_drop_enabled = spec.drag_drop_enabled;
    // The title bar style passes through its integer value, so both enums need the same numbering.
    a.title_bar_style = static_cast<host::TitleBarStyle>(static_cast<int>(spec.title_bar_style));
    a.hidden_title = spec.hidden_title;
    return a;
}

}  // namespace orvane::shell
