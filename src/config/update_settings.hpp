#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "base/url.hpp"

namespace orvane::config {

struct WindowsInstallerSettings {
    std::vector<std::string> installer_args;
    std::string install_mode = "passive";  // "basicUi", "quiet" or "passive"
    bool operator==(const WindowsInstallerSettings&) const = default;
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
    bool operator==(const UpdateSettings&) const = default;
};

// Reads the settings from their JSON text. The switches are accepted in camel and in kebab case
// ("allowDowngrades", "allow-downgrades"); other keys are ignored. A key given twice (in either
// spelling), a missing `pubkey`, a value of the wrong type and an endpoint that is no URL are
// errors ("missing field `pubkey`", "duplicate field `allowDowngrades`").
Result<UpdateSettings> read_update_settings(std::string_view json_text);

}  // namespace orvane::config
