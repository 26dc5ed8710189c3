/*
 * Answers the close command by dropping one resource from the calling web view's table, and drops
 * a web view's whole table when its window is destroyed.
 */
#include "shell/services/resources_service.hpp"

#include "host/app.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/json_readers.hpp"

namespace orvane::shell {

ResourcesService::ResourcesService(std::shared_ptr<ResourceTables> resources)
    : resources_(std::move(resources)) {}

bool ResourcesService::handle_command(host::App&, host::CommandCall& call) {
    if (call.command != "close") return false;
    auto rid = CommandArgs(call).required("rid", json_read::u32);
    if (!rid) {
        call.reject(rid.error().message);
    } else if (auto table = resources_->find(call.webview_label); !table || !table->close(*rid)) {
        call.reject(invalid_resource_message(*rid));
    } else {
        call.resolve(nullptr);
    }
    return true;
}

void ResourcesService::on_run_event(host::App& app, host::RunEvent& event) {
    if (event.kind != host::RunEventKind::WindowEvent || !event.window_event ||
        event.window_event->kind != host::WindowEventKind::Destroyed)
        return;
    // The core still lists the window's web views while this event is dispatched.
    for (const auto& pair : app.webview_windows()) {
        // One window may hold several web views; each one's table is released.
        if (pair.window->label() == event.label) resources_->release(pair.webview->label());
    }
}

}  // namespace orvane::shell
