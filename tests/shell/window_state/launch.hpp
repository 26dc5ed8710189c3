#pragma once

#include <filesystem>
#include <memory>

#include "shell/window_behaviour.hpp"
#include "shell/window_state/state_file.hpp"
#include "shell/window_state/window_state_service.hpp"
#include "support/headless_app.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell::window_state {

// One run of the program on the headless backend: the window-state service set up on a
// folder, the window "main" (800x600, at least 420x600 as the product's, centred: at 560,240
// on the 1920x1080 monitor) created, and the window behaviour wired as the product wires it.
struct Launch {
    explicit Launch(const std::filesystem::path& folder,
                    host::headless::HeadlessOptions options = {})
        : h(std::move(options)),
          service(std::make_shared<WindowStateService>(Result<std::filesystem::path>(folder))) {
        h.app->add_service(service);
        (void)service->setup(*h.app, "");
        host::WindowAttributes main;
        main.label = "main";
        main.width = 800;
        main.height = 600;
        main.min_width = 420;
        main.min_height = 600;
        main.center = true;
        h.app->set_configured_windows({main});
        h.app->add_window_listener(close_request_handler);
        h.app->run(reopen_handler);
    }

    host::headless::HeadlessWindow& main() { return *h.backend->window("main"); }
    WindowStates cache() {
        return h.app->state<WindowStateCache>()->with([](WindowStates& states) { return states; });
    }
    void quit() { h.backend->quit_from_menu(); }

    testing::HeadlessApp h;
    std::shared_ptr<WindowStateService> service;
};

// The window "main" as it is created, recorded from the live window.
inline const WindowState kCreatedMain{800, 600, 560, 240, 0, 0, false, true, true, false};

}  // namespace orvane::shell::window_state
