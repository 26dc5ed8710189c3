/*
 * Builds the shell application on a headless backend from the built-in configuration and checks
 * what the build produced. That covers the service order, the menu bar, the URL schemes and
 * message handler, and the page scripts installed on the main web view once the ready event has
 * run. `build` fills any empty keys and request scripts of the builder with fixed strings, so the
 * rendered scripts can be searched for them. Further tests check `join_page_script_parts` and that
 * a failing menu bar fails the build.
 */
#include "shell/startup/build_app.hpp"

#include <gtest/gtest.h>

#include "host/headless/headless_backend.hpp"
#include "shell/bridge/install_bridge.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/notification/notification_service.hpp"
#include "shell/startup/page_script_list.hpp"
#include "shell/window_behaviour.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell {
namespace {

using host::headless::HeadlessBackend;
using namespace std::string_view_literals;

// Keeps a raw pointer to the backend alongside the app, because `build_app` takes ownership of the
// backend itself.
struct Built {
    host::ShellHandle app;
    HeadlessBackend* backend;
};

// A failed context or app build is recorded as a test failure without stopping, and a failed build
// returns a null app.
Built build(AppBuilder builder = {}) {
    auto context = config::build_shell_context(config::AssetTable{}, config::builtin_values());
    EXPECT_TRUE(context.ok());
    auto backend = std::make_unique<HeadlessBackend>();
    auto* raw = backend.get();
    // Only empty fields are filled, so a test can pass its own values through the builder.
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

// Collects service names in the order the app stores them.
std::vector<std::string> service_names(const host::App& app) {
    std::vector<std::string> names;
    for (const auto& s : app.services())
        names.emplace_back(s->name());
    return names;
}

// A service added through the builder comes before the host's own services, and
// "__BRELO_CHANNEL__" comes last. The backend gets six menu bar submenus, the "ipc" and "brelo"
// schemes in that order, and "ipc" as the message handler.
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

// Running the app fires the ready event. That event must create the main window and web view
// before the startup hook runs, point the web view at the configured content address, and open the
// window at 1180 by 800 physical pixels.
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

    // The body guard in every frame, the relay in the bridge's world, and the top frame's own
    // parts joined twice: with the key gate for the hosted site's documents, with the stand-in
    // request script for every other document (the same patterns, allowed and blocked).
    const auto& scripts = webview->scripts;
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_NE(scripts[0].text.find("JSON.parse('\"bodykey0123456789abc\"')"), std::string::npos);
    EXPECT_FALSE(scripts[0].main_frame_only);
    EXPECT_FALSE(scripts[0].allow);
    EXPECT_EQ(scripts[1].text, embedded::message_relay_js);
    EXPECT_EQ(scripts[1].world, kBridgeWorld);
    const std::vector<std::string> site{"https://orvane.app/*"};
    EXPECT_EQ(scripts[2].allow, site);
    EXPECT_TRUE(scripts[2].block.empty());
    EXPECT_FALSE(scripts[3].allow);
    EXPECT_EQ(scripts[3].block, site);
    const std::string metadata = "\"main\"";
    // Both top-frame copies run only in the top frame and in the page's own world, not a named
    // one.
    for (size_t i : {2u, 3u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(scripts[i].main_frame_only);
        EXPECT_TRUE(scripts[i].world.empty());
        const std::string& text = scripts[i].text;
        // Each part once, in injection order.
        std::vector<std::string_view> parts{embedded::message_shim_js, embedded::marker_script_js};
        // Only the copy for the hosted site carries the site pattern and the request script,
        // placed right after the marker script.
        if (i == 2) {
            parts.push_back("JSON.parse('[[\"https://orvane.app\",\"/*\"]]')");
            parts.push_back("/* request script */");
        }
        // Then the parts both copies share, in the order they must appear.
        for (std::string_view part :
             {"/* stand-in request script */"sv, std::string_view(metadata), "__BRELO_PATTERN__"sv,
              "(function () { "sv, "Readonly property"sv, "plugin:webview|print"sv,
              "__BRELO_IIFE__"sv, "__BRELO_PLUGIN_NOTIFICATION__"sv, "__BRELO_PLUGIN_UPDATER__"sv,
              "__BRELO_PLUGIN_WINDOW_STATE__"sv})
            parts.push_back(part);
        // Each search starts after the previous match, so a part out of order fails. A part not
        // found leaves `at` unchanged, so the remaining parts are still checked.
        size_t at = 0;
        for (std::string_view part : parts) {
            size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << part;
            if (found != std::string::npos) at = found + part.size();
        }
        // The copy for other documents must not contain the request script anywhere.
        if (i == 3) {
            EXPECT_EQ(text.find("/* request script */"), std::string::npos);
        }
        // No template or raw marker may survive rendering in either copy.
        for (const char* placeholder :
             {"__TEMPLATE_window_label__", "__TEMPLATE_pattern__", "__TEMPLATE_key_places__",
              "__RAW_request_script__", "__RAW_stand_in_request_script__", "__TEMPLATE_windows__",
              "__TEMPLATE_os_name__"}) {
            EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder;
        }
    }
    // The body guard's key marker must also be filled in.
    EXPECT_EQ(scripts[0].text.find("__TEMPLATE_body_key__"), std::string::npos);
}

// A service script meant for every frame.
class EveryFrameService : public host::Service {
  public:
    std::string_view name() const override { return "every-frame"; }
    // Marks its script for every frame rather than only the top one.
    std::optional<host::PageScript> page_script() const override {
        return host::PageScript{"/* every frame */", /*main_frame_only=*/false};
    }
};

// A script for every frame is wrapped in its own function in both top-frame copies, ahead of the
// host's service scripts. It is also installed as a fifth entry for all frames, guarded by
// `window.top !== window`, so the top frame does not run it twice.
TEST(BuildApp, AServiceScriptForEveryFrameRunsInItsPlaceInTheTopFrameAndOnItsOwnBelowIt) {
    AppBuilder builder;
    ASSERT_TRUE(builder.add_service(std::make_shared<EveryFrameService>()).ok());
    auto built = build(std::move(builder));
    built.app->run(nullptr);
    auto* webview = built.backend->webview("main");
    ASSERT_TRUE(webview);
    const auto& scripts = webview->scripts;
    ASSERT_EQ(scripts.size(), 5u);
    for (size_t i : {2u, 3u}) {
        const std::string& text = scripts[i].text;
        size_t own = text.find("(function () { /* every frame */ })();");
        EXPECT_NE(own, std::string::npos);
        // Before the host's own services' scripts, as the store orders them.
        EXPECT_LT(own, text.find("plugin:webview|print"));
    }
    EXPECT_EQ(scripts[4].text, "if (window.top !== window) (function () { /* every frame */ })();");
    EXPECT_FALSE(scripts[4].main_frame_only);
    EXPECT_FALSE(scripts[4].allow);
    EXPECT_TRUE(scripts[4].block.empty());
}

// Each part gets its own try block, with the closing brace on a new line, so a trailing line
// comment such as "// last" cannot swallow the brace. A part that throws is reported without
// stopping the next one. No parts give an empty string.
TEST(JoinPageScriptParts, PutsEachPartInABlockOfItsOwnThatReportsWhatItThrows) {
    EXPECT_EQ(join_page_script_parts({"a();", "b() // last"}),
              "try {\na();\n} catch (e) { reportError(e); }\n"
              "try {\nb() // last\n} catch (e) { reportError(e); }\n");
    EXPECT_EQ(join_page_script_parts({}), "");
}

// The backend's menu bar error becomes the build's error message unchanged.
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
