#pragma once

#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "config/update_settings.hpp"
#include "host/service.hpp"
#include "update/update_state.hpp"

namespace orvane::update {

// The self-update service, "updater". Its set-up reads its settings with the given reader and
// registers the `UpdateServiceState` in the application's state registry; a reader's error or
// an endpoint that is not https fails the set-up. Pages are never granted its commands, so it
// handles none.
class UpdaterService : public host::Service {
  public:
    using SettingsReader =
        std::function<Result<config::UpdateSettings>(std::string_view settings_json)>;

    UpdaterService(SettingsReader read_settings, UpdateServiceOptions options);

    std::string_view name() const override { return "updater"; }
    Status setup(host::App& app, std::string_view settings_json) override;

  private:
    SettingsReader read_settings_;
    UpdateServiceOptions options_;
};

}  // namespace orvane::update
