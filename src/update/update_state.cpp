/*
 * Builds the update service's state from its settings and the start-up options. It refuses any
 * endpoint that is not https unless insecure transport is on, and otherwise moves the settings and
 * every option into the state unchanged.
 */
#include "update/update_state.hpp"

namespace orvane::update {

UpdateResult<UpdateServiceState> make_update_service_state(config::UpdateSettings settings,
                                                           UpdateServiceOptions options) {
    if (!settings.dangerous_insecure_transport_protocol) {
        for (const auto& endpoint : settings.endpoints) {
            // The first endpoint whose scheme differs from "https" ends the check; with no
            // endpoints at all the loop passes and the state is built.
            if (endpoint.scheme != "https") return insecure_endpoint_error();
        }
    }
    // Fields go in UpdateServiceState's declaration order, not the options' order; limits is
    // copied while the rest are moved.
    return UpdateServiceState{std::move(options.headers),
                              std::move(settings),
                              std::move(options.target_override),
                              std::move(options.version_test),
                              std::move(options.current_version),
                              std::move(options.ca_file),
                              options.limits,
                              std::move(options.executable),
                              std::move(options.install_overrides)};
}

}  // namespace orvane::update
