#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.hpp"
#include "host/service.hpp"
#include "shell/notification/notify_call.hpp"

namespace orvane::shell {

// What the notification service registers when it is set up: the application handle.
struct NotificationState {
    std::weak_ptr<host::App> app;
};

// The service "notification": replaces the page's `Notification` constructor and shows the
// page's notifications on the desktop.
class NotificationService : public host::Service {
  public:
    // `product_name` names the application and is the title of a notification without one;
    // `identifier` is the application identifier, the name of its desktop file.
    NotificationService(std::string product_name, std::string identifier);

    std::string_view name() const override { return "notification"; }
    Status setup(host::App& app, std::string_view settings_json) override;
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;

  private:
    void notify(host::App& app, const host::CommandCall& call) const;

    NotificationIdentity identity_;
    std::string script_;
};

}  // namespace orvane::shell
