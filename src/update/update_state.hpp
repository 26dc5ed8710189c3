#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/semver.hpp"
#include "config/update_settings.hpp"
#include "host/headers.hpp"
#include "update/http_client.hpp"
#include "update/install_update.hpp"
#include "update/update_error.hpp"
#include "update/version_acceptance.hpp"

namespace orvane::update {

// What the start-up gives the update service besides its settings.
struct UpdateServiceOptions {
    SemVer current_version;  // the package version
    host::Headers headers;   // extra request headers
    std::optional<std::string> target_override;
    std::shared_ptr<const VersionTest> version_test;
    // An extra trusted certificate authority (PEM), added to the system's trust.
    std::optional<std::filesystem::path> ca_file;
    TransferLimits limits;
    // Stands in for the starting executable (tests only).
    std::optional<std::filesystem::path> executable;
    // Changes what the installation asks of the system (tests only: they stop the process at
    // a step, or stand in for a file system or for pkexec).
    std::function<void(InstallSystem&)> install_overrides;
};

// What the update service registers in the application's state registry at set-up; the update
// task only reads it.
struct UpdateServiceState {
    host::Headers headers;
    config::UpdateSettings settings;
    std::optional<std::string> target_override;
    std::shared_ptr<const VersionTest> version_test;
    SemVer current_version;
    std::optional<std::filesystem::path> ca_file;
    TransferLimits limits;
    std::optional<std::filesystem::path> executable;
    std::function<void(InstallSystem&)> install_overrides;
};

// The state from the settings: every endpoint must be https unless
// `dangerousInsecureTransportProtocol` is on (`InsecureEndpoint` otherwise).
UpdateResult<UpdateServiceState> make_update_service_state(config::UpdateSettings settings,
                                                           UpdateServiceOptions options);

}  // namespace orvane::update
