/*
 * Checks that the path, window and web view services each hand out a page script limited to the
 * top frame, with every `__TEMPLATE_…__` marker filled in. Where the embedded source has no
 * markers, the rendered text must equal it exactly. Where it has markers, the test checks only
 * that none are left, and for the window script it also checks the Linux platform name the script
 * was rendered with.
 */
#include <gtest/gtest.h>

#include <regex>

#include "shell/bridge/page_scripts.hpp"
#include "shell/services/path_service.hpp"
#include "shell/services/webview_service.hpp"
#include "shell/services/window_service.hpp"

namespace orvane::shell {
namespace {

TEST(ServicePageScripts, EachServiceGivesItsScriptForTheMainFrame) {
    PathService path("com.example.orvane", PathEnvironment{});
    WindowService window;
    WebviewService webview;
    struct Case {
        const host::Service& service;
        std::string_view source;  // the embedded text before rendering
    };
    const Case cases[] = {
        {path, embedded::path_script_js},
        {window, embedded::drag_region_script_js},
        {webview, embedded::print_script_js},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service.name()));
        auto script = c.service.page_script();
        ASSERT_TRUE(script);
        EXPECT_TRUE(script->main_frame_only);
        const std::regex placeholder("__TEMPLATE_\\w+__");
        EXPECT_FALSE(std::regex_search(script->text, placeholder));
        // Rendering changes text that holds markers, so an exact comparison only makes sense for
        // sources without them.
        if (!std::regex_search(c.source.begin(), c.source.end(), placeholder)) {
            EXPECT_EQ(script->text, c.source);
        }
    }
    // The drag-region script is rendered for Linux.
    EXPECT_NE(window.page_script()->text.find(R"(JSON.parse('"linux"'))"), std::string::npos);
}

}  // namespace
}  // namespace orvane::shell
