#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/app.hpp"

namespace orvane::shell {

// What the program wires before the build: the invoke key and the rendered request script (and
// their stand-ins),
// its services, the start-up hook and the window-event listeners.
struct AppBuilder {
    std::string invoke_key;
    std::string request_script;
    // The key and request script of documents that no grant can allow, and the mark of a
    // request body the page's fetch has read into bytes: per launch, like the invoke key.
    std::string stand_in_key;
    std::string stand_in_request_script;
    std::string body_key;
    std::vector<std::shared_ptr<host::Service>> services;
    host::StartupHook startup_hook = [](const host::ShellHandle&) { return Status{}; };
    std::vector<host::Window::Listener> window_listeners;
    bool default_menu = true;

    // Refuses the reserved names "core" and "brelo"; otherwise removes a service of the same
    // name and appends this one.
    Status add_service(std::shared_ptr<host::Service> service);
};

// Adds a service at start-up; a reserved name stops the program ("valid plugin", status 101).
void register_service(AppBuilder& builder, std::shared_ptr<host::Service> service);

}  // namespace orvane::shell
