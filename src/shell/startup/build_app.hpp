#pragma once

#include <memory>

#include "base/result.hpp"
#include "config/shell_context.hpp"
#include "host/app.hpp"
#include "shell/startup/app_builder.hpp"

namespace orvane::shell {

// Builds the application from the program's wiring and the context: the host's own services,
// the default menu bar, the bridge, the services' set-up, the configured windows and hooks.
// The context moves into the application and stays there, read-only.
Result<host::ShellHandle> build_app(AppBuilder builder, config::ShellContext context,
                                    std::unique_ptr<host::Backend> backend);

}  // namespace orvane::shell
