#include "shell/window_behaviour.hpp"

#include "update/update_task.hpp"

namespace orvane::shell {

namespace {
constexpr const char* kMainLabel = "main";
}

Status startup_hook(const host::ShellHandle& app) {
    return run_startup(app, update::update_task);
}

Status run_startup(const host::ShellHandle& app, const UpdateTask& task) {
    if (auto pair = app->find_webview_window(kMainLabel)) {
        // On the main thread the request runs before post returns; a failure to send is ignored.
        (void)app->post([webview = pair->webview] { disable_rubber_banding(*webview); });
    }
    host::ShellHandle clone = app;
    // The task blocks on the network and the disk for minutes at worst: it gets a thread of its
    // own rather than one of the workers that page commands share. Without a thread there is no
    // update check this launch; the program runs on all the same.
    (void)app->runtime().spawn_blocking([clone = std::move(clone), task] { task(clone); });
    return {};
}

void disable_rubber_banding(host::Webview&) {
    // WebKitGTK has no switch for elastic over-scroll: the answer to "does the web view have
    // one" is no, so there is nothing to send.
}

void close_request_handler(host::Window& window, host::WindowEvent& event) {
    if (event.kind != host::WindowEventKind::CloseRequested) return;
    (void)window.hide();
    event.prevent_close();
}

void reopen_handler(const host::ShellHandle& app, host::RunEvent& event) {
    if (event.kind != host::RunEventKind::Reopen) return;
    auto pair = app->find_webview_window(kMainLabel);
    if (!pair) return;
    (void)pair->window->show();
    // Focus looks at the window as show left it: still minimised means no focus.
    (void)pair->window->focus();
}

}  // namespace orvane::shell
