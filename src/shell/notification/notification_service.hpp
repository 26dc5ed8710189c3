#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/app.hpp"
#include "host/serial_worker.hpp"
#include "host/service.hpp"
#include "shell/notification/notify_call.hpp"

namespace orvane::shell {

// What the notification service registers when it is set up: the application handle.
struct NotificationState {
    std::weak_ptr<host::App> app;
};

// Notifications that may wait for the notification server. A server that answers each call
// in milliseconds never fills it; one that is slow or hung holds back at most this much, and
// a notification that finds no room is refused to its page.
inline constexpr host::SerialWorker::Limits kNotificationQueue{64, 4 << 20};

// The service "notification": replaces the page's `Notification` constructor and shows the
// page's notifications on the desktop, one at a time and in the order the pages sent them.
class NotificationService : public host::Service {
  public:
    // `product_name` names the application and is the title of a notification without one;
    // `identifier` is the application identifier, the name of its desktop file.
    NotificationService(std::string product_name, std::string identifier,
                        host::SerialWorker::Limits queue = kNotificationQueue,
                        host::ThreadStarter start = host::start_detached_thread);

    std::string_view name() const override { return "notification"; }
    Status setup(host::App& app, std::string_view settings_json) override;
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;
    // At the exit event the notifications still waiting are dropped: quitting waits for none.
    void on_run_event(host::App& app, host::RunEvent& event) override;

  private:
    void notify(host::App& app, const host::CommandCall& call);

    NotificationIdentity identity_;
    std::string script_;
    host::SerialWorker delivery_;
};

}  // namespace orvane::shell
