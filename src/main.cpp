#include "host/gtk/gtk_backend.hpp"
#include "host/process.hpp"
#include "shell/startup/run_shell.hpp"

namespace orvane {

// The program's entry point: the built-in start-up on the GTK backend. Reads no arguments and
// no environment variables of its own; the arguments are only handed on by a relaunch.
[[noreturn]] void shell_main(std::vector<std::string> arguments) {
    shell::StartupOptions options;
    options.arguments = std::move(arguments);
    options.make_backend = [](const config::ShellConfig& config) {
        return host::gtk::make_gtk_backend({config.identifier, std::nullopt, config.product_name});
    };
    shell::run_shell(std::move(options));
}

}  // namespace orvane

int main(int argc, char** argv) {
    orvane::shell_main({argv, argv + argc});
}
