#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "base/url.hpp"

namespace orvane::config {

// An "http" or "https" address.
struct ExternalUrl {
    Url url;
    bool operator==(const ExternalUrl&) const = default;
};

// A path inside the application's own content.
struct AppPath {
    std::string path;
    bool operator==(const AppPath&) const = default;
};

// An absolute address with any other scheme.
struct CustomSchemeUrl {
    Url url;
    bool operator==(const CustomSchemeUrl&) const = default;
};

// The address a window's web view loads. The variant's index is the address's tag:
// external 0, application path 1, custom scheme 2.
using WindowUrl = std::variant<ExternalUrl, AppPath, CustomSchemeUrl>;

// External or custom-scheme, by the address's scheme.
WindowUrl window_url_from(Url url);

// The text form: an absolute URL is external or custom-scheme, any other text an application
// path ("index.html").
WindowUrl read_window_url(std::string_view text);

// The address as the web view is given it: the URL's href, or the application path.
std::string window_url_text(const WindowUrl& url);

}  // namespace orvane::config
