// orvane-page-scripts: writes the page scripts that the window "main" gets, exactly as the
// program's start-up composes them, as JSON, for the JavaScript tests of the joined scripts:
//   orvane-page-scripts OUT.json [--content-address URL]
// {"keys": {"invoke", "stand_in", "body"}, "scripts": [{"text", "main_frame_only", "allow",
// "block", "world"}]}, "allow" null when the script runs in every document.
#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/shell_context.hpp"
#include "host/headless/headless_backend.hpp"
#include "shell/startup/build_app.hpp"
#include "shell/startup/run_shell.hpp"

int main(int argc, char** argv) {
    using namespace orvane;
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--content-address")) {
        std::fputs("usage: orvane-page-scripts OUT.json [--content-address URL]\n", stderr);
        return 2;
    }
    shell::StartupOptions options;
    if (argc == 4) options.values.content_address = argv[3];
    auto context = config::build_shell_context(config::AssetTable{}, options.values);
    if (!context) {
        std::fprintf(stderr, "%s\n", context.error().message.c_str());
        return 1;
    }
    shell::AppBuilder builder = shell::program_builder(options, *context);
    // Only the scripts are wanted: no update check.
    builder.startup_hook = [](const host::ShellHandle&) { return Status{}; };
    nlohmann::json out;
    out["keys"] = {{"invoke", builder.invoke_key},
                   {"stand_in", builder.stand_in_key},
                   {"body", builder.body_key}};
    auto backend = std::make_unique<host::headless::HeadlessBackend>();
    auto* headless = backend.get();
    auto app = shell::build_app(std::move(builder), std::move(*context), std::move(backend));
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().message.c_str());
        return 1;
    }
    (*app)->run(nullptr);
    auto* webview = headless->webview("main");
    if (!webview) {
        std::fputs("no web view \"main\"\n", stderr);
        return 1;
    }
    out["scripts"] = nlohmann::json::array();
    for (const auto& script : webview->scripts) {
        out["scripts"].push_back({{"text", script.text},
                                  {"main_frame_only", script.main_frame_only},
                                  {"allow", script.allow ? nlohmann::json(*script.allow) : nullptr},
                                  {"block", script.block},
                                  {"world", script.world}});
    }
    std::ofstream file(argv[1], std::ios::binary);
    file << out.dump();
    return file ? 0 : 1;
}
