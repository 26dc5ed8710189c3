#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/url.hpp"

namespace orvane::config {

struct WindowsInstallerSettings {
    std::vector<std::string> installer_args;
    std::string install_mode = "passive";  // "basicUi", "quiet" or "passive"
};

// The self-update service's settings, as its configuration entry "updater" gives them.
struct UpdateSettings {
    std::vector<Url> endpoints;
    std::string pubkey;  // base64 of a minisign public-key file
    std::optional<WindowsInstallerSettings> windows;
    bool dangerous_insecure_transport_protocol = false;
    bool dangerous_accept_invalid_certs = false;
    bool dangerous_accept_invalid_hostnames = false;
    bool require_signed_version = false;
    bool allow_downgrades = false;
};

}  // namespace orvane::config
