/*
 * Tests the event service inside a test host that has the window "main" and the page bridge. A
 * listen call registers a listener for an event name and a target and returns a growing event id.
 * Emits, window events and close requests are then observed as the delivery scripts the bridge
 * evaluates in "main". These scripts are parsed back into "<event> <payload> <ids>" lines. Each
 * test clears earlier scripts with take_scripts before the step it checks, so only that step's
 * deliveries are compared.
 */
#include "shell/services/event_service.hpp"

#include <gtest/gtest.h>

#include "shell/bridge/page_scripts.hpp"
#include "support/bridge_fixture.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using namespace orvane::testing;

// The event service in an application with the window "main" and the bridge.
struct Events {
    // The event service is added first so it sees window events before the channel service.
    Events() {
        f.h.app->add_service(service);
        // Last, as the host orders them: it lets go of a gone window's listeners after the
        // window's own events have reached them.
        f.h.app->add_service(f.h.app->service("__BRELO_CHANNEL__"));
        // Drops the scripts from startup so the first deliveries() call sees only what a test
        // causes.
        f.take_scripts();
    }

    std::string call(const std::string& command, const json& body) {
        return outcome_text(call_service(*f.h.app, *service, {command, body}));
    }
    // Listens in "main" and gives the event id.
    uint32_t listen(const std::string& event, const json& target, uint32_t handler = 1) {
        // handler defaults to 1; only a test that reads the registration script needs a distinct
        // value.
        json body = {{"event", event}, {"target", target}, {"handler", handler}};
        auto outcome = call_service(*f.h.app, *service, {"listen", body});
        // A listen call that fails gives no reply; returning 0 then lets the test keep going and
        // fail on its comparisons.
        EXPECT_EQ(outcome.replies.size(), 1u);
        if (outcome.replies.empty()) return 0;
        return json::parse(outcome.replies.front().data).get<uint32_t>();
    }
    // The delivery scripts evaluated in "main" since the last look, as "<event> <payload> <ids>".
    std::vector<std::string> deliveries() {
        std::vector<std::string> out;
        for (const auto& script : f.take_scripts()) {
            // Scripts without this marker, such as listener registrations, are skipped.
            auto event = script.find("fn({event: '");
            if (event == std::string::npos) continue;
            auto name_end = script.find("', payload: ", event);
            auto ids = script.rfind("}, [");
            // The offsets of 12 skip the markers "fn({event: '" and "', payload: ", which are each
            // 12 characters long. The list runs from the '[' after "}, " through the matching ']',
            // brackets included. For example, "fn({event: 'saved', payload: null}, [3])" yields
            // "saved null [3]".
            std::string name = script.substr(event + 12, name_end - event - 12);
            std::string payload = script.substr(name_end + 12, ids - name_end - 12);
            std::string list = script.substr(ids + 3, script.find(']', ids) - ids - 2);
            out.push_back(name + " " + payload + " " + list);
        }
        return out;
    }

    // Declared before service, so f.listeners exists when the service is built from it.
    BridgeFixture f;
    std::shared_ptr<EventService> service = std::make_shared<EventService>(f.listeners);
};

// Gives gtest fixtures the same helpers that a test can also build by hand, as the close test
// does.
struct EventFixture : ::testing::Test, Events {};

const json kAny = {{"kind", "Any"}};
const json kWindowMain = {{"kind", "Window"}, {"label", "main"}};
const json kAnyLabelMain = {{"kind", "AnyLabel"}, {"label", "main"}};
const json kWebviewWindowMain = {{"kind", "WebviewWindow"}, {"label", "main"}};

// The registration script evaluated in the page carries both the caller's handler id and the new
// event id as JSON.parse literals.
TEST_F(EventFixture, ListenGivesGrowingIdsAndRegistersInTheCallingPage) {
    uint32_t first = listen("saved", kAny, 41);
    auto registered = f.take_scripts();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_NE(registered[0].find("const handlerId=JSON.parse('41');"), std::string::npos);
    EXPECT_NE(registered[0].find("const eventId=JSON.parse('" + std::to_string(first) + "');"),
              std::string::npos);
    uint32_t second = listen("saved", kAny, 42);
    EXPECT_GT(second, first);

    // After unlisten of the first id, emit reaches only the second listener.
    EXPECT_EQ(call("unlisten", {{"event", "saved"}, {"eventId", first}}), ok("null"));
    EXPECT_EQ(call("emit", {{"event", "saved"}}), ok("null"));
    EXPECT_EQ(deliveries(),
              std::vector<std::string>{"saved null [" + std::to_string(second) + "]"});
}

TEST_F(EventFixture, EventNamesAreLettersDigitsAndFourMarks) {
    const std::string rule = "only alphanumeric, '-', '/', ':', '_' permitted for event names: ";
    struct Case {
        std::string command;
        json body;
        std::string expected;
    };
    // Besides the name rule, the cases cover a name that is not a string, a missing handler, and a
    // Window target without its label. Each of these errors names the argument and the command.
    const Case cases[] = {
        {"listen", {{"event", "Az09-/:_"}, {"target", kAny}, {"handler", 1}}, "ok"},
        {"listen",
         {{"event", "my event"}, {"target", kAny}, {"handler", 1}},
         error("invalid args `event` for command `listen`: " + rule + "my event")},
        {"listen",
         {{"event", "caf\u00e9"}, {"target", kAny}, {"handler", 1}},
         error("invalid args `event` for command `listen`: " + rule + "caf\u00e9")},
        {"emit",
         {{"event", "a.b"}},
         error("invalid args `event` for command `emit`: " + rule + "a.b")},
        {"emit_to",
         {{"target", kAny}, {"event", "a'b"}},
         error("invalid args `event` for command `emit_to`: " + rule + "a'b")},
        {"unlisten",
         {{"event", "a b"}, {"eventId", 1}},
         error("invalid args `event` for command `unlisten`: " + rule + "a b")},
        {"listen",
         {{"event", 5}, {"target", kAny}, {"handler", 1}},
         error("invalid args `event` for command `listen`: invalid type: integer `5`, expected a "
               "string")},
        {"listen",
         {{"event", "x"}, {"target", kAny}},
         error("command listen missing required key handler")},
        {"listen",
         {{"event", "x"}, {"target", {{"kind", "Window"}}}, {"handler", 1}},
         error("invalid args `target` for command `listen`: missing field `label`")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body.dump());
        auto outcome = call(c.command, c.body);
        // The id in a successful reply varies, so only the "ok " prefix is checked.
        if (c.expected == "ok") {
            EXPECT_EQ(outcome.rfind("ok ", 0), 0u) << outcome;
        } else {
            EXPECT_EQ(outcome, c.expected);
        }
    }
}

TEST_F(EventFixture, EmitToAWindowReachesItsListenersAndTheUnlabelledOnes) {
    uint32_t any = listen("ping", kAny);
    uint32_t window = listen("ping", kWindowMain);
    uint32_t any_label = listen("ping", kAnyLabelMain);
    uint32_t webview_window = listen("ping", kWebviewWindowMain);
    listen("other", kAny);
    f.take_scripts();
    auto ids = [](std::vector<uint32_t> list) {
        std::string out = "[";
        for (size_t i = 0; i < list.size(); ++i)
            out += (i ? "," : "") + std::to_string(list[i]);
        return out + "]";
    };

    // Emitting to Window "main" reaches the Any, Window and AnyLabel listeners but not
    // WebviewWindow "main". The listener for "other" never fires.
    EXPECT_EQ(call("emit_to", {{"target", kWindowMain}, {"event", "ping"}, {"payload", {1, 2}}}),
              ok("null"));
    EXPECT_EQ(deliveries(),
              std::vector<std::string>{"ping [1,2] " + ids({any, window, any_label})});

    // Any as the target is a plain emit.
    EXPECT_EQ(call("emit_to", {{"target", kAny}, {"event", "ping"}, {"payload", nullptr}}),
              ok("null"));
    // With Any as the target, the WebviewWindow listener is reached too. The ids come in the order
    // they were registered.
    EXPECT_EQ(deliveries(), std::vector<std::string>{
                                "ping null " + ids({any, window, any_label, webview_window})});
}

TEST_F(EventFixture, WindowEventsReachTheWindowsListenersUnderTheirNames) {
    uint32_t window = listen("brelo://resize", kWindowMain);
    uint32_t other_window = listen("brelo://resize", {{"kind", "Window"}, {"label", "other"}});
    uint32_t webview_window = listen("brelo://resize", kWebviewWindowMain);
    (void)other_window;
    f.take_scripts();
    // A resize of "main" reaches the Window and WebviewWindow listeners for "main" but not Window
    // "other". The payload keys come out in alphabetical order, height before width.
    f.h.backend->resize("main", {1600, 1200});
    EXPECT_EQ(deliveries(),
              std::vector<std::string>{"brelo://resize {\"height\":1200,\"width\":1600} [" +
                                       std::to_string(window) + "," +
                                       std::to_string(webview_window) + "]"});

    struct Case {
        host::WindowEvent event;
        std::string expected;  // "<name> <payload>"
    };
    // Builds a WindowEvent of one kind and lets the lambda fill in only the fields that kind uses.
    auto event = [](host::WindowEventKind kind, auto&& fill) {
        host::WindowEvent e{kind};
        fill(e);
        return e;
    };
    using Kind = host::WindowEventKind;
    const Case cases[] = {
        {event(Kind::Moved,
               [](auto& e) {
                   e.position = {-20, 35};
               }),
         "brelo://move {\"x\":-20,\"y\":35}"},
        {event(Kind::Focused, [](auto& e) { e.focused = true; }), "brelo://focus null"},
        {event(Kind::Focused, [](auto& e) { e.focused = false; }), "brelo://blur null"},
        {event(Kind::ScaleFactorChanged,
               [](auto& e) {
                   e.scale_factor = 2;
                   e.size = {2400, 1600};
               }),
         "brelo://scale-change {\"scaleFactor\":2.0,\"size\":{\"height\":1600,\"width\":2400}}"},
        {event(Kind::ThemeChanged, [](auto& e) { e.theme = host::Theme::Dark; }),
         "brelo://theme-changed \"dark\""},
        {event(Kind::Destroyed, [](auto&) {}), "brelo://destroyed null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case registers a fresh listener under the event name taken from its expected text.
        // Listeners from earlier cases have other names, so exactly one delivery is expected.
        uint32_t id = listen(c.expected.substr(0, c.expected.find(' ')), kWindowMain);
        f.take_scripts();
        f.h.backend->window_event("main", c.event);
        auto delivered = deliveries();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0], c.expected + " [" + std::to_string(id) + "]");
    }
    // Native file drops are off: nothing is emitted for them.
    f.h.backend->window_event("main", host::WindowEvent{Kind::DragDrop});
    EXPECT_EQ(deliveries(), std::vector<std::string>{});
}

TEST(EventService, AClosePageListenerOfTheWindowKeepsItOpenAndTheEventIsAlwaysEmitted) {
    struct Case {
        std::optional<std::string> event;
        json target;
        bool kept_open;
    };
    // The window stays open only when a close-requested listener targets "main" through Window,
    // WebviewWindow or Any. No listener, a listener on "other", or a listener for another event
    // lets the close go ahead.
    const Case cases[] = {
        {std::nullopt, nullptr, false},
        {"brelo://close-requested", kWindowMain, true},
        {"brelo://close-requested", kWebviewWindowMain, true},
        {"brelo://close-requested", kAny, true},
        {"brelo://close-requested", {{"kind", "Window"}, {"label", "other"}}, false},
        {"brelo://resize", kWindowMain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event.value_or("no listener") + " " + c.target.dump());
        // A new fixture per case, so a listener or a closed window from one case never carries
        // into the next.
        Events f;
        if (c.event) f.listen(*c.event, c.target);
        f.f.take_scripts();
        f.f.h.backend->request_close("main");
        EXPECT_EQ(f.f.h.backend->window("main") != nullptr, c.kept_open);
        if (c.kept_open) {
            auto delivered = f.deliveries();
            ASSERT_FALSE(delivered.empty());
            // Only the first delivery is checked, and only by prefix, because the id list depends
            // on the case.
            EXPECT_EQ(delivered[0].rfind("brelo://close-requested null [", 0), 0u) << delivered[0];
        }
    }
}

TEST_F(EventFixture, NewWindowsAndWebviewsAreAnnouncedToEveryone) {
    uint32_t window = listen("brelo://window-created", kAny);
    uint32_t webview = listen("brelo://webview-created", kWebviewWindowMain);
    f.take_scripts();
    host::WindowAttributes other;
    other.label = "other";
    // Creating "other" announces it to the Any listener and, as webview-created, to the listener
    // that targets main's webview, in that order.
    ASSERT_TRUE(f.h.app->create_window(other));
    EXPECT_EQ(
        deliveries(),
        (std::vector<std::string>{
            "brelo://window-created {\"label\":\"other\"} [" + std::to_string(window) + "]",
            "brelo://webview-created {\"label\":\"other\"} [" + std::to_string(webview) + "]"}));
}

TEST(EventService, GivesItsPageScriptForTheMainFrame) {
    EventService service(std::make_shared<EventListeners>());
    auto script = service.page_script();
    ASSERT_TRUE(script);
    // The service's page script is the embedded event script, injected only into the main frame.
    EXPECT_EQ(script->text, embedded::event_script_js);
    EXPECT_TRUE(script->main_frame_only);
}

}  // namespace
}  // namespace orvane::shell
