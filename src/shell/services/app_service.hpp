#pragma once

#include <functional>
#include <string>

#include "host/service.hpp"

namespace orvane::shell {

// The web-view host's own version, which pages read through "plugin:app|brelo_version".
inline constexpr const char* kBreloVersion = "2.12.1";

// "plugin:app|...": the application's identity and the host's abilities.
class AppService : public host::Service {
  public:
    // `bundle_type` gives the packaging kind ("app", "deb", "rpm", "appimage", "msi", "nsis").
    AppService(std::string package_name, std::string package_version, std::string identifier,
               std::function<std::string()> bundle_type);

    std::string_view name() const override { return "app"; }
    bool handle_command(host::App& app, host::CommandCall& call) override;

  private:
    std::string package_name_;
    std::string package_version_;
    std::string identifier_;
    std::function<std::string()> bundle_type_;
};

}  // namespace orvane::shell
