#pragma once

#include <array>
#include <string_view>

namespace orvane::config {

// The page API bundles, in injection order: core API, notification, updater, window state.
// Static texts, referenced and never copied.
using PageApiScripts = std::array<std::string_view, 4>;

PageApiScripts page_api_scripts();

}  // namespace orvane::config
