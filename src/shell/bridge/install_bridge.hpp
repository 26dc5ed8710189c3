#pragma once

#include <memory>

#include "host/app.hpp"
#include "shell/bridge/brelo_scheme.hpp"
#include "shell/bridge/bridge.hpp"

namespace orvane::shell {

// The script world of the message relay, the only world that can post to the handler "ipc".
inline constexpr const char kBridgeWorld[] = "brelo-bridge";

// Registers the schemes "ipc" and "brelo" and the message handler "ipc" (in the bridge's world)
// on every web view, and routes them to the bridge.
void install_bridge(host::App& app, std::shared_ptr<Bridge> bridge, AssetLookup assets,
                    Url window_address);

}  // namespace orvane::shell
