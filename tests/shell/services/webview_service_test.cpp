/*
 * Runs the web view service's commands against a headless application with one 640 by 480 window
 * at scale factor 2 and compares the text of each reply. Sizes come back in physical pixels, so
 * 640 x 2 and 480 x 2 give 1280 by 960. A missing or null label means the caller's own web view,
 * an unknown label gives "webview not found", and a label of the wrong type gives an error naming
 * the key, the command and the expected type.
 */
#include "shell/services/webview_service.hpp"

#include <gtest/gtest.h>

#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using namespace orvane::testing;

TEST(WebviewService, CommandsAndReplies) {
    host::headless::HeadlessOptions options;
    options.scale_factor = 2;
    HeadlessApp h(options);
    host::WindowAttributes main;
    main.label = "main";
    main.width = 640;
    main.height = 480;
    h.app->set_configured_windows({main});
    h.app->run(nullptr);
    WebviewService service;

    struct Case {
        std::string command, body, expected;
    };
    // The last two commands are not answered by this service and come back as not handled.
    const Case cases[] = {
        {"get_all_webviews", "{}", ok(R"([{"window_label":"main","label":"main"}])")},
        {"webview_size", "{}", ok(R"({"width":1280,"height":960})")},
        {"webview_size", R"({"label":null})", ok(R"({"width":1280,"height":960})")},
        {"webview_size", R"({"label":"main"})", ok(R"({"width":1280,"height":960})")},
        {"webview_position", "{}", ok(R"({"x":0,"y":0})")},
        {"webview_position", R"({"label":"other"})", error("webview not found")},
        {"webview_size", R"({"label":"other"})", error("webview not found")},
        {"webview_size", R"({"label":false})",
         error("invalid args `label` for command `webview_size`: invalid type: boolean "
               "`false`, expected a string")},
        {"internal_toggle_devtools", "{}", kNotHandled},
        {"print", "{}", kNotHandled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(outcome_text(call_service(*h.app, service, {c.command, json::parse(c.body)})),
                  c.expected);
    }
    // A bytes body has no keys, so even the optional label cannot be read, and the call fails
    // instead of falling back to the caller's own web view.
    EXPECT_EQ(outcome_text(call_service(*h.app, service, {"webview_position", host::RawBody{}})),
              error("command webview_position expected a value for key label but the IPC call "
                    "used a bytes payload"));
}

}  // namespace
}  // namespace orvane::shell
