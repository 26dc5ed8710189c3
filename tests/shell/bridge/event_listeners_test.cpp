/*
 * Tests which listener targets an emission's target reaches, and EventListeners, which registers a
 * listener by sending a script to the document. Each emission is delivered as one script that
 * lists the ids of every matching listener. Ids rise in registration order, unlisten removes one
 * id, and an event no listener wants sends no script.
 */
#include "shell/bridge/event_listeners.hpp"

#include <gtest/gtest.h>

#include "support/bridge_fixture.hpp"

namespace orvane::shell {
namespace {

using Kind = EventTarget::Kind;
using testing::BridgeFixture;
using testing::in_document;

TEST(EventTarget, EmissionsReachTheListenersTheirKindSelects) {
    struct Case {
        EventTarget emission;
        EventTarget listener;
        bool reaches;
    };
    // The table shows these rules. A Window emission reaches Any, same-label AnyLabel and
    // same-label Window listeners, but not Webview or WebviewWindow. An AnyLabel emission reaches
    // every kind with that label but not App, and App reaches only App.
    const EventTarget any{Kind::Any, ""}, app{Kind::App, ""};
    const EventTarget any_main{Kind::AnyLabel, "main"}, window_main{Kind::Window, "main"};
    const EventTarget webview_main{Kind::Webview, "main"}, both_main{Kind::WebviewWindow, "main"};
    const EventTarget window_other{Kind::Window, "other"};
    const Case cases[] = {
        {window_main, any, true},
        {window_main, window_main, true},
        {window_main, any_main, true},
        {window_main, both_main, false},
        {window_main, webview_main, false},
        {window_main, window_other, false},
        {any_main, window_main, true},
        {any_main, both_main, true},
        {any_main, webview_main, true},
        {any_main, app, false},
        {app, app, true},
        {app, window_main, false},
        {both_main, both_main, true},
        {both_main, any_main, true},
        {both_main, window_main, false},
        {any, window_other, true},
        {webview_main, webview_main, true},
        {webview_main, window_main, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_json(c.emission).dump() + " -> " + to_json(c.listener).dump());
        EXPECT_EQ(emission_reaches(c.emission, c.listener), c.reaches);
    }
}

TEST(EventListeners, RegisterInThePageAndDeliverToTheIdsThatPass) {
    BridgeFixture f;
    f.take_scripts();
    // The last argument is the page-side handler id (5, 6, 7); a, b and c are the ids the registry
    // returns.
    uint32_t a = f.listeners->listen(f.h.app, f.document(), "brelo://resize", {Kind::Any, ""}, 5);
    uint32_t b = f.listeners->listen(f.h.app, f.document(), "brelo://resize",
                                     {Kind::WebviewWindow, "main"}, 6);
    uint32_t c =
        f.listeners->listen(f.h.app, f.document(), "brelo://resize", {Kind::AnyLabel, "main"}, 7);
    EXPECT_LT(a, b);
    auto registered = f.take_scripts();
    ASSERT_EQ(registered.size(), 3u);
    // The registration script is built from a template; it must carry the handler id and the
    // target as JSON, with no placeholder left unfilled.
    EXPECT_NE(registered[1].find("const handlerId=JSON.parse('6');"), std::string::npos);
    EXPECT_NE(registered[1].find(R"(JSON.parse('{"kind":"WebviewWindow","label":"main"}'))"),
              std::string::npos);
    for (const char* placeholder : {"__TEMPLATE_event_name__", "__TEMPLATE_event_id__",
                                    "__TEMPLATE_target__", "__TEMPLATE_handler_id__"}) {
        EXPECT_EQ(registered[1].find(placeholder), std::string::npos) << placeholder;
    }

    // A window event on main reaches a (Any) and b (WebviewWindow main) but not c; the payload
    // keys come out sorted, height before width.
    f.listeners->emit_window_event(f.h.app, "main", "brelo://resize",
                                   {{"width", 10}, {"height", 20}});
    EXPECT_EQ(
        f.take_scripts(),
        std::vector<std::string>{in_document(
            "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
            "fn && fn({event: 'brelo://resize', payload: {\"height\":20,\"width\":10}}, [" +
            std::to_string(a) + "," + std::to_string(b) + "]) })()")});

    // emit_to a Window target reaches a and c, and skips b, the WebviewWindow listener, as the
    // table above does.
    f.listeners->emit_to(f.h.app, {Kind::Window, "main"}, "brelo://resize", nullptr);
    EXPECT_NE(f.take_scripts()[0].find("[" + std::to_string(a) + "," + std::to_string(c) + "]"),
              std::string::npos);

    f.listeners->unlisten("brelo://resize", a);
    // Once a is removed, a plain emit reaches only b and c.
    f.listeners->emit(f.h.app, "brelo://resize", nullptr);
    EXPECT_NE(f.take_scripts()[0].find("[" + std::to_string(b) + "," + std::to_string(c) + "]"),
              std::string::npos);

    // A document with no listener of the event is not sent its payload.
    f.listeners->emit(f.h.app, "other", nullptr);
    EXPECT_TRUE(f.take_scripts().empty());
}

TEST(EventListeners, NamesAreEscapedForTheirQuotes) {
    // The name goes inside a single-quoted script string, so the quote, backslash, newline and
    // U+2028 all have to be escaped.
    std::string script = deliver_event_script("a'b\\c\nd\u2028", nullptr, {});
    EXPECT_NE(script.find("event: 'a\\'b\\\\c\\nd\\u2028'"), std::string::npos) << script;
}

}  // namespace
}  // namespace orvane::shell
