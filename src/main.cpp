#include "host/gtk/gtk_backend.hpp"
#include "shell/startup.hpp"

namespace orvane {

// The program's entry point: the built-in start-up on the GTK backend. Reads no arguments and
// no environment variables of its own.
[[noreturn]] void shell_main() {
    shell::StartupOptions options;
    options.make_backend = [] { return host::gtk::make_gtk_backend({}); };
    shell::run_shell(std::move(options));
}

}  // namespace orvane

int main() { orvane::shell_main(); }
