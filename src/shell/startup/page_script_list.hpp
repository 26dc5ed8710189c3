#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/page_api_scripts.hpp"
#include "host/service.hpp"
#include "host/window_attributes.hpp"
#include "shell/bridge/key_documents.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

// The bridge's per-launch values that reach the page scripts.
struct BridgePageValues {
    std::string request_script;           // rendered with the invoke key
    std::string stand_in_request_script;  // rendered with the stand-in key
    std::string body_key;
    KeyDocuments key_documents;
};

// Every script a window's web view gets at document start, in order: the body guard in every
// frame; then in the top frame the message shim, the message relay (in the bridge's world),
// the marker, the request script (with the invoke key for the key's documents, the stand-in
// key for all others), the metadata, the initialisation bundle, the services' scripts in store
// order, then the page API bundles.
std::vector<host::PageScript> compose_page_scripts(
    const BridgePageValues& bridge, const host::WindowAttributes& window,
    const std::vector<std::shared_ptr<host::Service>>& services,
    const std::optional<config::PageApiScripts>& bundles);

}  // namespace orvane::shell
