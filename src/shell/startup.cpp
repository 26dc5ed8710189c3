/*
 * Creates the application on the options' backend, runs it and exits the process with its status.
 */
#include "shell/startup.hpp"

#include <cstdlib>

#include "host/app.hpp"

namespace orvane::shell {

void run_shell(StartupOptions options) {
    auto app = host::App::create(options.make_backend());
    std::exit(app->run(nullptr));
}

}  // namespace orvane::shell
