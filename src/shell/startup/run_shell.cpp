#include "shell/startup/run_shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "config/shell_context.hpp"
#include "config/update_settings.hpp"
#include "host/process.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/config_folder.hpp"
#include "shell/notification/notification_service.hpp"
#include "shell/startup/app_builder.hpp"
#include "shell/startup/build_app.hpp"
#include "shell/startup/fatal.hpp"
#include "shell/startup/invoke_key.hpp"
#include "shell/startup/large_stack_thread.hpp"
#include "shell/startup/page_script_list.hpp"
#include "shell/startup/request_script.hpp"
#include "shell/window_behaviour.hpp"
#include "shell/window_state/window_state_service.hpp"
#include "update/restart.hpp"
#include "update/updater_service.hpp"

namespace orvane::shell {

namespace {

constexpr const char kMustSucceed[] = "a result that had to succeed held an error: ";

std::string fresh_key() {
    auto key = make_invoke_key();
    if (!key) fatal_startup_failure(kMustSucceed + key.error().message);
    return *key;
}

std::string request_script_with(const std::string& key) {
    return render_request_script(
        embedded::request_script_js,
        {embedded::payload_encoder_js, kPageOsName, std::string(kChannelFetchCommand), key});
}

// Step 1: the context, built on a thread of its own with a large stack.
config::ShellContext build_context(const config::BuiltinValues& values) {
    auto result = run_on_large_stack<config::ShellContext>(
        kContextThreadName, kContextThreadStack, [&]() -> Result<config::ShellContext> {
            auto built = config::build_shell_context(config::AssetTable{}, values);
            if (!built) {
                report_thread_failure(kContextThreadName, kMustSucceed + built.error().message,
                                      SourcePlace::current());
            }
            return built;
        });
    if (!result.started)
        fatal_startup_failure("unable to create thread with 8MiB stack: " +
                              result.started.error().message);
    if (!result.outcome || !result.outcome->ok()) {
        std::cerr << "the generated Brelo `Context` panicked during creation" << std::endl;
        std::exit(kFatalExitStatus);
    }
    return std::move(*result.outcome).value();
}

// Step 2: the builder with the host's defaults: a fresh invoke key and the request script
// rendered with it; a stand-in key with its own request script for the documents that no grant
// can allow, and the key that marks request bodies the page's fetch has read into bytes.
AppBuilder default_builder() {
    AppBuilder builder;
    builder.invoke_key = fresh_key();
    builder.request_script = request_script_with(builder.invoke_key);
    builder.stand_in_key = fresh_key();
    builder.stand_in_request_script = request_script_with(builder.stand_in_key);
    builder.body_key = fresh_key();
    return builder;
}

}  // namespace

AppBuilder program_builder(const StartupOptions& options, const config::ShellContext& context) {
    AppBuilder builder = default_builder();
    const config::ShellConfig& config = context.config;

    // Step 3: the program's services, in this order.
    register_service(builder,
                     std::make_shared<window_state::WindowStateService>(application_config_folder(
                         ConfigEnvironment::from_process(), config.identifier)));
    update::UpdateServiceOptions update_options;
    update_options.current_version = context.package.version;
    if (options.ca_file) update_options.ca_file = *options.ca_file;
    update_options.limits = options.update_limits;
    update_options.install_overrides = options.install_overrides;
    register_service(builder, std::make_shared<update::UpdaterService>(config::read_update_settings,
                                                                       update_options));
    register_service(builder, std::make_shared<NotificationService>(
                                  config.product_name.value_or(""), config.identifier));

    // Step 4: the hooks.
    builder.startup_hook = startup_hook;
    builder.window_listeners.push_back(close_request_handler);
    return builder;
}

void run_shell(StartupOptions options) {
    // Step 1, the context, comes before the builder: this way the services take the identifier,
    // the product name and the version from the context, the one place that holds them.
    config::ShellContext context = build_context(options.values);
    // Steps 2 to 4: the builder, its services and its hooks.
    AppBuilder builder = program_builder(options, context);

    // Step 5: the build.
    auto backend = options.make_backend(context.config);
    auto app = build_app(std::move(builder), std::move(context), std::move(backend));
    if (!app) {
        std::cerr << "Orvane 실행 실패: " << app.error().message << std::endl;
        std::exit(kFatalExitStatus);
    }
    (*app)->set_launch_arguments(std::move(options.arguments));

    // Step 6: the event loop, until the process ends.
    int status = (*app)->run(reopen_handler);
    // The single-instance claim was given up on the way out of the loop.
    if ((*app)->restart_requested()) status = update::relaunch_after_exit(**app);
    host::end_process(status);
}

}  // namespace orvane::shell
