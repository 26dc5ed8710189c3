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

// One script made of parts that run in order, each as it would as a script of its own: a part
// that throws is reported as an uncaught error would be, and the parts after it still run.
// Declarations stay where a script's would go (`var` on the window); no part may rely on its
// own global `let`, `const` or `class` being seen by the next, nor on a "use strict" of its
// own outside a function.
std::string join_page_script_parts(const std::vector<std::string>& parts);

// Every script a window's web view gets at document start. The parts run in this order: the
// body guard in every frame; then in the top frame the message shim, the message relay (in the
// bridge's world), the marker, the request script (with the invoke key for the key's
// documents, the stand-in key for all others), the metadata, the initialisation bundle, the
// services' scripts in store order, then the page API bundles.
//
// The engine compiles and runs each user script on its own, for every document, so the parts
// go in as few as the frames, worlds and address lists allow: the body guard (every frame), the
// relay (the bridge's world), and the rest of the top frame's parts joined twice, once with the
// key gate for the key's documents and once with the stand-in request script for every other
// document. A service script for every frame also runs on its own in the frames below the top.
std::vector<host::PageScript> compose_page_scripts(
    const BridgePageValues& bridge, const host::WindowAttributes& window,
    const std::vector<std::shared_ptr<host::Service>>& services,
    const std::optional<config::PageApiScripts>& bundles);

}  // namespace orvane::shell
