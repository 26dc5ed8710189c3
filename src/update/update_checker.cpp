/*
 * Builds the `UpdateChecker` that one check runs on from the registered service state, going
 * through an `UpdaterBuilder`. `make_update_checker` fills the builder from the state and chooses
 * its version test. `build_updater` then rejects a configuration without endpoints, resolves the
 * starting executable (or the builder's replacement for it) and derives the bundle location from
 * that path. The checker takes the builder's settings, version, headers, target and client
 * options.
 */
#include "update/update_checker.hpp"

#include "host/process.hpp"
#include "update/platform.hpp"

namespace orvane::update {

UpdaterBuilder new_updater_builder(const UpdateServiceState& state) {
    UpdaterBuilder builder;
    builder.settings = state.settings;
    builder.current_version = state.current_version;
    builder.executable_path = state.executable;
    builder.client.ca_file = state.ca_file;
    builder.client.limits = state.limits;
    return builder;
}

void set_update_headers(UpdaterBuilder& builder, host::Headers headers) {
    builder.headers = std::move(headers);
}

void set_update_target(UpdaterBuilder& builder, std::string target) {
    builder.target_override = std::move(target);
}

UpdateResult<std::filesystem::path> bundle_location_for(const std::filesystem::path& executable) {
    // For "/Applications/X.app/Contents/MacOS/x" the folder is ".../MacOS", its parent is
    // "Contents", and the bundle is "/Applications/X.app".
    const auto folder = executable.parent_path();
    // Components, not a text search: "Contents/MacOS" must be the executable's own two folders.
    if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents") {
        return no_extract_path_error();
    }
    auto bundle = folder.parent_path().parent_path();
    // "/Contents/MacOS/x" would give the root, and the relative "Contents/MacOS/x" an empty path;
    // neither counts as a bundle.
    if (bundle.empty() || bundle == bundle.root_path()) return no_extract_path_error();
    return bundle;
}

UpdateResult<UpdateChecker> build_updater(UpdaterBuilder builder) {
    // Checked before the executable is resolved, so a missing endpoint list is reported even when
    // resolution would fail too.
    if (builder.settings.endpoints.empty()) return no_endpoints_error();

    const Result<std::filesystem::path> executable =
        builder.executable_path ? host::resolve_starting_executable(*builder.executable_path)
                                : host::starting_executable();
    if (!executable) return UpdateError{UpdateErrorKind::Io, executable.error().message};
    // A failed lookup is not an error here: the checker is then built without a bundle location.
    auto bundle = bundle_location_for(*executable);

    UpdateChecker checker;
    // Copied before `settings` is moved on the next line; in the other order the endpoints would
    // come from a moved-from value.
    checker.endpoints = builder.settings.endpoints;
    checker.settings = std::move(builder.settings);
    checker.current_version = std::move(builder.current_version);
    checker.version_test = std::move(builder.version_test);
    checker.headers = std::move(builder.headers);
    checker.target_override = std::move(builder.target_override);
    checker.arch = std::string(kUpdateArch);
    if (bundle) checker.bundle_location = std::move(*bundle);
    checker.client = std::move(builder.client);
    return checker;
}

UpdateResult<UpdateChecker> make_update_checker(const UpdateServiceState& state) {
    UpdaterBuilder builder = new_updater_builder(state);
    set_update_headers(builder, state.headers);
    if (state.target_override) set_update_target(builder, *state.target_override);
    // The state's own test wins. Without it, allowed downgrades accept any different version.
    // Otherwise none is set, and only strictly newer versions are accepted.
    if (state.version_test) {
        builder.version_test = state.version_test;
    } else if (state.settings.allow_downgrades) {
        builder.version_test = std::make_shared<const VersionTest>(accept_different_version);
    }
    return build_updater(std::move(builder));
}

}  // namespace orvane::update
