/*
 * Runs the "notification" service: it answers the page script's permission calls and turns each
 * "notify" call into a desktop notification delivered on a serial worker. The page is answered as
 * soon as the notification is queued. The worker later builds the desktop call from the server's
 * capabilities, and the exit event stops it.
 */
#include "shell/notification/notification_service.hpp"

#include <iostream>
#include <string>

#include "shell/notification/notification_script.hpp"

namespace orvane::shell {

NotificationService::NotificationService(std::string product_name, std::string identifier,
                                         host::SerialWorker::Limits queue,
                                         host::ThreadStarter start)
    : identity_{std::move(product_name), std::move(identifier)},
      script_(render_notification_script()),
      delivery_(queue, std::move(start)) {}

Status NotificationService::setup(host::App& app, std::string_view /*settings_json*/) {
    app.manage(std::make_shared<NotificationState>(NotificationState{app.weak_from_this()}));
    return {};
}

std::optional<host::PageScript> NotificationService::page_script() const {
    return host::PageScript{script_, /*main_frame_only=*/true};
}

bool NotificationService::handle_command(host::App& app, host::CommandCall& call) {
    if (call.command == "is_permission_granted") {
        // The user is never asked: both permission calls always report permission as granted.
        call.resolve(true);
    } else if (call.command == "request_permission") {
        call.resolve("granted");
    } else if (call.command == "notify") {
        notify(app, call);
    } else {
        // False tells the caller the command is not one of this service's.
        return false;
    }
    return true;
}

void NotificationService::on_run_event(host::App&, host::RunEvent& event) {
    if (event.kind == host::RunEventKind::Exit) delivery_.stop();
}

void NotificationService::notify(host::App& app, const host::CommandCall& call) {
    auto data = read_notify_arguments(call);
    if (!data) return call.reject(data.error().message);
    // The job's weight is the byte length of the three texts that reach the desktop; title "Hi"
    // and body "Done" with no sound weigh 6.
    const size_t weight = data->title.value_or("").size() + data->body.value_or("").size() +
                          data->sound.value_or("").size();
    // The worker holds the application, and with it the notifier, while it delivers.
    auto queued = delivery_.submit(
        [weak = app.weak_from_this(), data = std::move(*data), identity = identity_] {
            auto app = weak.lock();
            // A job whose application is already gone is dropped without a word.
            if (!app) return;
            // Delivery failures reach no one: the page has had its answer.
            (void)app->backend().notifier().notify([&](const host::Capabilities& capabilities) {
                // The call is built inside the notifier's callback, once the server's capabilities
                // are known, so the body's escaping matches that server.
                return make_notify_call(data, identity, body_reading(capabilities));
            });
        },
        weight);
    if (!queued) return call.reject(queued.error().message);
    if (*queued == host::SerialWorker::Queued::Full) {
        // The newest is the one dropped: the ones waiting keep their place and their order.
        const std::string dropped = "notification dropped: " + std::to_string(delivery_.waiting()) +
                                    " others are waiting for the notification server";
        std::cerr << dropped << std::endl;
        return call.reject(dropped);
    }
    // Resolved with null once queued; delivery happens later on the worker.
    call.resolve(nullptr);
}

}  // namespace orvane::shell
