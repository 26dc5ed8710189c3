#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/page_api_scripts.hpp"
#include "host/service.hpp"
#include "host/window_attributes.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

// Every script a window's web view gets at document start in its top frame, in order: the
// message shim, the marker, the request script, the metadata, the initialisation bundle, the
// services' scripts in store order, then the page API bundles.
std::vector<host::PageScript> compose_page_scripts(
    const std::string& request_script, const host::WindowAttributes& window,
    const std::vector<std::shared_ptr<host::Service>>& services,
    const std::optional<config::PageApiScripts>& bundles);

}  // namespace orvane::shell
