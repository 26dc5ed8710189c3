#include "shell/notification/notification_service.hpp"

#include "shell/notification/notification_script.hpp"

namespace orvane::shell {

NotificationService::NotificationService(std::string product_name, std::string identifier)
    : identity_{std::move(product_name), std::move(identifier)},
      script_(render_notification_script()) {}

Status NotificationService::setup(host::App& app, std::string_view /*settings_json*/) {
    app.manage(std::make_shared<NotificationState>(NotificationState{app.weak_from_this()}));
    return {};
}

std::optional<host::PageScript> NotificationService::page_script() const {
    return host::PageScript{script_, /*main_frame_only=*/true};
}

bool NotificationService::handle_command(host::App& app, host::CommandCall& call) {
    if (call.command == "is_permission_granted") {
        call.resolve(true);
    } else if (call.command == "request_permission") {
        call.resolve("granted");
    } else if (call.command == "notify") {
        notify(app, call);
    } else {
        return false;
    }
    return true;
}

void NotificationService::notify(host::App& app, const host::CommandCall& call) const {
    auto data = read_notify_arguments(call);
    if (!data) return call.reject(data.error().message);
    // The worker holds the application, and with it the notifier, until the delivery is done.
    (void)app.runtime().spawn_blocking(
        [weak = app.weak_from_this(), notification = make_notify_call(*data, identity_)] {
            if (auto app = weak.lock()) {
                // Delivery failures reach no one: the page has had its answer.
                (void)app->backend().notifier().notify(notification);
            }
        });
    call.resolve(nullptr);
}

}  // namespace orvane::shell
