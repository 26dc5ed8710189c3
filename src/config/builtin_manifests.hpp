#pragma once

#include <string>
#include <string_view>

#include "config/permission_manifest.hpp"

namespace orvane::config {

// The thirteen manifests compiled into the program: "core", the nine core services
// ("core:app" ... "core:window") and the three services of this program ("notification",
// "updater", "window-state").
ManifestMap builtin_manifests();

// "allow-" or "deny-" followed by the command with every "_" written as "-".
std::string permission_identifier(std::string_view action, std::string_view command);

}  // namespace orvane::config
