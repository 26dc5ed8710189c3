/*
 * Assembles the application in a fixed order. The program's services are stored first; then the
 * host's own services are stored and set up one by one, followed by the default menu bar and the
 * bridge with its access check and asset loader. Only then are the program's services set up with
 * their configured settings. Configured windows, the page-script provider, the start-up hook and
 * window listeners are installed last. Any set-up failure ends the build with that error.
 */
#include "shell/startup/build_app.hpp"

#include "config/command_authority.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/channel_data_service.hpp"
#include "shell/bridge/install_bridge.hpp"
#include "shell/menu/default_menu_bar.hpp"
#include "shell/services/app_service.hpp"
#include "shell/services/event_service.hpp"
#include "shell/services/image_service.hpp"
#include "shell/services/menu_service.hpp"
#include "shell/services/path_service.hpp"
#include "shell/services/resources_service.hpp"
#include "shell/services/webview_service.hpp"
#include "shell/services/window_service.hpp"
#include "shell/startup/page_script_list.hpp"
#include "shell/startup/window_attributes.hpp"
#include "update/bundle_type.hpp"

namespace orvane::shell {

namespace {

using Context = std::shared_ptr<const config::ShellContext>;

const Url& content_address(const config::ShellContext& context) {
    // std::get needs the content address to hold a Url; any other alternative throws
    // std::bad_variant_access.
    return std::get<Url>(*context.config.build.content_address);
}

AccessCheck access_check(const Context& context) {
    return [context](
               std::string_view key, bool local, const Url& page, std::string_view window,
               std::string_view webview) -> std::optional<std::vector<std::optional<uint64_t>>> {
        auto page_context =
            local ? config::PageContext::local() : config::PageContext::remote_page(page);
        auto grants =
            config::check_command_access(context->authority, key, page_context, window, webview);
        // nullopt means the command is denied; an allowed call yields one scope id per grant, and
        // a grant without a scope gives an empty entry.
        if (!grants) return std::nullopt;
        std::vector<std::optional<uint64_t>> scopes;
        for (const auto& grant : *grants)
            scopes.push_back(grant.scope_id());
        return scopes;
    };
}

// The queues and listeners are shared by the host services, the bridge's ChannelDataService and
// the app's managed state; menu is kept for installing the default menu bar.
struct HostServices {
    std::shared_ptr<ChannelDataQueues> queues = std::make_shared<ChannelDataQueues>();
    std::shared_ptr<EventListeners> listeners = std::make_shared<EventListeners>();
    std::shared_ptr<MenuService> menu;
};

// The host's own services, each set up as it is added, in the host's order.
Result<HostServices> add_host_services(host::App& app, const Context& context) {
    HostServices host;
    const auto& package = context->package;
    const auto& bundle = context->config.bundle;
    const std::string& identifier = context->config.identifier;
    // One set of tables for the resources, image and menu services, so an id made by one is found
    // and closed by the others.
    auto resources = std::make_shared<ResourceTables>();
    host.menu =
        std::make_shared<MenuService>(resources, host.queues,
                                      DefaultMenuSource{package.name, package.version.to_string(),
                                                        bundle.copyright, bundle.publisher});
    const std::shared_ptr<host::Service> services[] = {
        std::make_shared<PathService>(identifier, PathEnvironment::from_process()),
        std::make_shared<EventService>(host.listeners),
        std::make_shared<WindowService>(),
        std::make_shared<WebviewService>(),
        std::make_shared<AppService>(
            package.name, package.version.to_string(), identifier,
            [] { return std::string(update::bundle_type_name(update::read_bundle_type())); }),
        std::make_shared<ResourcesService>(resources),
        std::make_shared<ImageService>(resources),
        host.menu,
    };
    for (const auto& service : services) {
        app.add_service(service);
        // Host services get empty settings; the first failing set-up returns, leaving later ones
        // unadded.
        if (auto status = service->setup(app, ""); !status) return status.error();
    }
    return host;
}

}  // namespace

Result<host::ShellHandle> build_app(AppBuilder builder, config::ShellContext built,
                                    std::unique_ptr<host::Backend> backend) {
    auto context = std::make_shared<const config::ShellContext>(std::move(built));
    auto app = host::App::create(std::move(backend));
    app->manage(context);

    for (auto& service : builder.services)
        app->add_service(service);
    auto host = add_host_services(*app, context);
    if (!host) return host.error();

    // Installed only after the menu service's set-up has run in add_host_services.
    if (builder.default_menu) {
        if (auto status = host->menu->install_default_menu_bar(*app); !status)
            return status.error();
    }

    auto bridge = std::make_shared<Bridge>(
        BridgeSettings{builder.invoke_key, builder.stand_in_key, builder.body_key,
                       content_address(*context), access_check(context)});
    app->manage(host->queues);
    app->manage(host->listeners);
    app->add_service(std::make_shared<ChannelDataService>(bridge, host->queues, host->listeners));
    install_bridge(
        *app, bridge,
        [context](std::string_view path) -> std::optional<std::string> {
            // Asset bytes are copied into a string; a path with no asset gives nullopt.
            auto asset = context->assets->get_asset(path);
            if (!asset) return std::nullopt;
            return std::string(asset->begin(), asset->end());
        },
        content_address(*context));

    // The program's services come first in the store; their set-up runs now, in that order.
    for (const auto& service : builder.services) {
        auto settings = context->config.service_settings.find(std::string(service->name()));
        std::string_view json;
        // A service without an entry in service_settings sets up with empty settings text.
        if (settings != context->config.service_settings.end()) json = settings->second;
        if (auto status = service->setup(*app, json); !status) return status.error();
    }

    std::vector<host::WindowAttributes> windows;
    for (const auto& spec : context->config.app.windows) {
        // Only windows marked create are made at start; the rest stay in the configuration.
        if (spec.create) windows.push_back(window_attributes_from(spec));
    }
    app->set_configured_windows(std::move(windows));
    // The provider is stored inside the app, so it holds the app weakly and returns no scripts
    // once the app is gone.
    std::weak_ptr<host::App> weak = app;
    BridgePageValues values{std::move(builder.request_script),
                            std::move(builder.stand_in_request_script), std::move(builder.body_key),
                            key_documents(content_address(*context), context->authority.allowed)};
    app->set_page_script_provider([weak, context, values = std::move(values)](
                                      const host::WindowAttributes& window) {
        auto live = weak.lock();
        if (!live) return std::vector<host::PageScript>{};
        // Scripts are composed per window from the live service list, so every service added by
        // then contributes.
        return compose_page_scripts(values, window, live->services(), context->page_api_scripts);
    });
    app->set_startup_hook(std::move(builder.startup_hook));
    for (auto& listener : builder.window_listeners)
        app->add_window_listener(std::move(listener));
    return app;
}

}  // namespace orvane::shell
