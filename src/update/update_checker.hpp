#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/semver.hpp"
#include "base/url.hpp"
#include "config/update_settings.hpp"
#include "host/headers.hpp"
#include "update/http_client.hpp"
#include "update/update_error.hpp"
#include "update/update_state.hpp"
#include "update/version_acceptance.hpp"

namespace orvane::update {

// The updater one check runs on.
struct UpdateChecker {
    config::UpdateSettings settings;
    std::vector<Url> endpoints;
    SemVer current_version;
    std::shared_ptr<const VersionTest> version_test;  // none: strictly newer
    host::Headers headers;
    std::optional<std::string> target_override;
    std::string arch;
    // Absent when the program does not run inside a bundle: then nothing is ours to replace.
    std::optional<std::filesystem::path> bundle_location;
    ClientOptions client;
};

struct UpdaterBuilder {
    config::UpdateSettings settings;
    SemVer current_version;
    host::Headers headers;
    std::optional<std::string> target_override;
    std::shared_ptr<const VersionTest> version_test;
    // Replaces the starting executable; the same rules apply to it.
    std::optional<std::filesystem::path> executable_path;
    ClientOptions client;
};

UpdaterBuilder new_updater_builder(const UpdateServiceState& state);
void set_update_headers(UpdaterBuilder& builder, host::Headers headers);
void set_update_target(UpdaterBuilder& builder, std::string target);
// `NoEndpoints` without endpoints; `Io` when the executable's path has a symbolic link in it or
// cannot be resolved. An executable outside a bundle builds a checker without a bundle location.
UpdateResult<UpdateChecker> build_updater(UpdaterBuilder builder);

// The whole build from the registered state: settings, headers, target override and the
// version test (the state's own, else `accept_different_version` when downgrades are allowed,
// else none).
UpdateResult<UpdateChecker> make_update_checker(const UpdateServiceState& state);

// The bundle an executable belongs to: for ".../X.app/Contents/MacOS/exe", ".../X.app". An
// executable elsewhere (one a package manager installed into a system folder, say) has no
// bundle to replace: `NoExtractPath`.
UpdateResult<std::filesystem::path> bundle_location_for(const std::filesystem::path& executable);

}  // namespace orvane::update
