#include "shell/startup/build_app.hpp"

#include <gtest/gtest.h>

#include "host/headless/headless_backend.hpp"
#include "shell/bridge/install_bridge.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/notification/notification_service.hpp"
#include "shell/window_behaviour.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell {
namespace {

using host::headless::HeadlessBackend;

struct Built {
    host::ShellHandle app;
    HeadlessBackend* backend;
};

Built build(AppBuilder builder = {}) {
    auto context = config::build_shell_context(config::AssetTable{}, config::builtin_values());
    EXPECT_TRUE(context.ok());
    auto backend = std::make_unique<HeadlessBackend>();
    auto* raw = backend.get();
    if (builder.invoke_key.empty()) builder.invoke_key = "0123456789abcdefghij";
    if (builder.request_script.empty()) builder.request_script = "/* request script */";
    if (builder.stand_in_key.empty()) builder.stand_in_key = "standin0123456789abc";
    if (builder.stand_in_request_script.empty())
        builder.stand_in_request_script = "/* stand-in request script */";
    if (builder.body_key.empty()) builder.body_key = "bodykey0123456789abc";
    auto app = build_app(std::move(builder), std::move(*context), std::move(backend));
    EXPECT_TRUE(app.ok()) << (app.ok() ? "" : app.error().message);
    return {app.ok() ? *app : nullptr, raw};
}

std::vector<std::string> service_names(const host::App& app) {
    std::vector<std::string> names;
    for (const auto& s : app.services())
        names.emplace_back(s->name());
    return names;
}

TEST(BuildApp, StoresTheProgramsServicesFirstThenTheHostsOwnThenTheChannelData) {
    AppBuilder builder;
    ASSERT_TRUE(
        builder.add_service(std::make_shared<NotificationService>("Orvane", "app.orvane.test"))
            .ok());
    auto built = build(std::move(builder));
    EXPECT_EQ(service_names(*built.app),
              (std::vector<std::string>{"notification", "path", "event", "window", "webview", "app",
                                        "resources", "image", "menu", "__BRELO_CHANNEL__"}));
    ASSERT_TRUE(built.backend->menu_bar());
    EXPECT_EQ(built.backend->menu_bar()->submenus.size(), 6u);
    EXPECT_EQ(built.backend->schemes(), (std::vector<std::string>{"ipc", "brelo"}));
    EXPECT_EQ(built.backend->message_handler(), "ipc");
}

TEST(BuildApp, TheReadyEventOpensMainOnTheHostedSiteWithThePageScriptsInOrder) {
    AppBuilder builder;
    ASSERT_TRUE(
        builder.add_service(std::make_shared<NotificationService>("Orvane", "app.orvane.test"))
            .ok());
    bool hook_saw_window = false;
    builder.startup_hook = [&](const host::ShellHandle& app) {
        hook_saw_window = app->find_webview_window("main").has_value();
        return Status{};
    };
    auto built = build(std::move(builder));
    built.app->run(nullptr);
    EXPECT_TRUE(hook_saw_window);

    auto* window = built.backend->window("main");
    auto* webview = built.backend->webview("main");
    ASSERT_TRUE(window && webview);
    EXPECT_EQ(webview->url(), config::builtin_values().content_address);
    EXPECT_EQ(window->state.title, "오르반 Orvane");
    EXPECT_EQ(window->state.inner_size, (host::PhysicalSize{1180, 800}));

    const auto& scripts = webview->scripts;
    size_t service_scripts = 0;
    for (const auto& service : built.app->services())
        service_scripts += service->page_script().has_value();
    ASSERT_EQ(scripts.size(), 8 + service_scripts + 4);
    // The body guard runs in every frame of every document, before anything else.
    EXPECT_NE(scripts[0].text.find("JSON.parse('\"bodykey0123456789abc\"')"), std::string::npos);
    EXPECT_FALSE(scripts[0].main_frame_only);
    EXPECT_FALSE(scripts[0].allow);
    EXPECT_EQ(scripts[1].text, embedded::message_shim_js);
    EXPECT_EQ(scripts[2].text, embedded::message_relay_js);
    EXPECT_EQ(scripts[2].world, kBridgeWorld);
    EXPECT_EQ(scripts[3].text, embedded::marker_script_js);
    // The request script with the invoke key only for the hosted site's documents, the
    // stand-in everywhere else: the same patterns, allowed and blocked.
    const std::vector<std::string> site{"https://orvane.app/*"};
    EXPECT_NE(scripts[4].text.find("/* request script */"), std::string::npos);
    EXPECT_NE(scripts[4].text.find("/* stand-in request script */"), std::string::npos);
    EXPECT_NE(scripts[4].text.find("JSON.parse('[[\"https://orvane.app\",\"/*\"]]')"),
              std::string::npos);
    EXPECT_EQ(scripts[4].allow, site);
    EXPECT_TRUE(scripts[4].block.empty());
    EXPECT_EQ(scripts[5].text, "/* stand-in request script */");
    EXPECT_FALSE(scripts[5].allow);
    EXPECT_EQ(scripts[5].block, site);
    EXPECT_NE(scripts[6].text.find("\"main\""), std::string::npos);
    EXPECT_EQ(scripts[6].text.find("__TEMPLATE_window_label__"), std::string::npos);
    EXPECT_EQ(scripts[7].text.find("__TEMPLATE_pattern__"), std::string::npos);
    EXPECT_TRUE(scripts[8].text.starts_with("(function () { "));
    EXPECT_NE(scripts[8].text.find("Readonly property"),
              std::string::npos);  // the notification script
    for (size_t i = 1; i < scripts.size(); ++i) {
        EXPECT_TRUE(scripts[i].main_frame_only);
        if (i != 2) {
            EXPECT_TRUE(scripts[i].world.empty());
        }
    }
    for (const char* placeholder : {"__TEMPLATE_body_key__", "__TEMPLATE_key_places__",
                                    "__RAW_request_script__", "__RAW_stand_in_request_script__"}) {
        EXPECT_EQ(scripts[0].text.find(placeholder), std::string::npos) << placeholder;
        EXPECT_EQ(scripts[4].text.find(placeholder), std::string::npos) << placeholder;
    }
    EXPECT_NE(scripts.back().text.find("__BRELO_PLUGIN_WINDOW_STATE__"), std::string::npos);
}

TEST(BuildApp, AFailingMenuBarFailsTheBuild) {
    auto context = config::build_shell_context(config::AssetTable{}, config::builtin_values());
    host::headless::HeadlessOptions options;
    options.menu_bar_failure = "no menu for you";
    auto app =
        build_app(AppBuilder{}, std::move(*context), std::make_unique<HeadlessBackend>(options));
    ASSERT_FALSE(app.ok());
    EXPECT_EQ(app.error().message, "no menu for you");
}

}  // namespace
}  // namespace orvane::shell
