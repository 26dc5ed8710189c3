/*
 * Sets up the updater: it parses the settings JSON with the injected reader, turns them into an
 * UpdateServiceState and registers that with the application.
 */
#include "update/updater_service.hpp"

#include "host/app.hpp"

namespace orvane::update {

UpdaterService::UpdaterService(SettingsReader read_settings, UpdateServiceOptions options)
    : read_settings_(std::move(read_settings)), options_(std::move(options)) {}

Status UpdaterService::setup(host::App& app, std::string_view settings_json) {
    auto settings = read_settings_(settings_json);
    if (!settings) return settings.error();
    // options_ goes in as a copy, so the service keeps its own options intact.
    auto state = make_update_service_state(std::move(*settings), options_);
    if (!state) return state.error().to_error();
    app.manage(std::make_shared<UpdateServiceState>(std::move(*state)));
    return {};
}

}  // namespace orvane::update
