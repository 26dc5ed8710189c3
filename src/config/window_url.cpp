/*
 * Classifies window addresses by whether the text parses as a URL and, if so, its scheme, and
 * turns each kind back into the text a web view is given.
 */
#include "config/window_url.hpp"

namespace orvane::config {

WindowUrl window_url_from(Url url) {
    if (url.scheme == "http" || url.scheme == "https") return ExternalUrl{std::move(url)};
    return CustomSchemeUrl{std::move(url)};
}

WindowUrl read_window_url(std::string_view text) {
    auto url = parse_url(text);
    if (!url) return AppPath{std::string(text)};
    return window_url_from(std::move(*url));
}

std::string window_url_text(const WindowUrl& url) {
    if (const auto* path = std::get_if<AppPath>(&url)) return path->path;
    if (const auto* external = std::get_if<ExternalUrl>(&url)) return external->url.href();
    return std::get<CustomSchemeUrl>(url).url.href();
}

}  // namespace orvane::config
