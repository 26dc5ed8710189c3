// orvane-test-shell: the start-up of orvane with some built-in values replaced, for tests.
//   orvane-test-shell [--content-address URL] [--update-endpoint URL] [--update-pubkey BASE64]
//                     [--ca-file PEM]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/gtk/gtk_backend.hpp"
#include "host/process.hpp"
#include "shell/startup/run_shell.hpp"

namespace {

[[noreturn]] void usage() {
    std::fputs(
        "usage: orvane-test-shell [--content-address URL] [--update-endpoint URL] "
        "[--update-pubkey BASE64] [--ca-file PEM]\n",
        stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    orvane::host::record_starting_executable();
    orvane::shell::StartupOptions options;
    options.arguments.assign(argv, argv + argc);
    auto& values = options.values;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (i + 1 >= argc) usage();
        std::string value = argv[++i];
        if (flag == "--content-address") {
            values.content_address = value;
        } else if (flag == "--update-endpoint") {
            values.update_endpoints = {value};
        } else if (flag == "--update-pubkey") {
            values.update_pubkey = value;
        } else if (flag == "--ca-file") {
            options.ca_file = value;
        } else {
            usage();
        }
    }
    options.make_backend = [ca = options.ca_file](const orvane::config::ShellConfig& config) {
        return orvane::host::gtk::make_gtk_backend({config.identifier, ca, config.product_name});
    };
    orvane::shell::run_shell(std::move(options));
}
