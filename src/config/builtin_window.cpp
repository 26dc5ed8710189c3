/*
 * Builds the window spec from the content address: a URL derived through window_url_from, a fixed
 * user agent and title, a centred 1180 by 800 window that cannot shrink below 420 by 600, drag and
 * drop off, and an overlay title bar with the title hidden.
 */
#include "config/builtin_window.hpp"

namespace orvane::config {

WindowSpec builtin_window_spec(const Url& content_address) {
    WindowSpec spec;
    spec.url = window_url_from(content_address);
    spec.user_agent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
        "Gecko) Version/17.6 Safari/605.1.15";
    spec.drag_drop_enabled = false;
    spec.center = true;
    spec.width = 1180;
    spec.height = 800;
    spec.min_width = 420;
    spec.min_height = 600;
    spec.title = "오르반 Orvane";
    spec.title_bar_style = TitleBarStyle::Overlay;
    spec.hidden_title = true;
    return spec;
}

}  // namespace orvane::config
