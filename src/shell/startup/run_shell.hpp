#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/builtin_values.hpp"
#include "config/shell_config.hpp"
#include "config/shell_context.hpp"
#include "host/backend.hpp"
#include "shell/startup/app_builder.hpp"
#include "update/http_client.hpp"
#include "update/install_update.hpp"

namespace orvane::shell {

// What differs between the product and the test harness: the built-in values, an extra trusted
// certificate authority, the update's transfer bounds and changes to what its installation asks
// of the system, and
// the backend, made for the built configuration's identity. The arguments are only handed on by
// a relaunch.
struct StartupOptions {
    config::BuiltinValues values = config::builtin_values();
    std::optional<std::string> ca_file;
    update::TransferLimits update_limits;
    std::function<void(update::InstallSystem&)> install_overrides;
    std::function<std::unique_ptr<host::Backend>(const config::ShellConfig&)> make_backend;
    std::vector<std::string> arguments;
};

// Steps 1 to 3 of the start-up: the builder with the host's defaults (fresh keys, the request
// scripts rendered with them), the program's services, made from the built context, and its
// hooks.
AppBuilder program_builder(const StartupOptions& options, const config::ShellContext& context);

// The whole start-up, then the event loop; ends the process, never returns.
[[noreturn]] void run_shell(StartupOptions options);

}  // namespace orvane::shell
