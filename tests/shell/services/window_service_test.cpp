/*
 * Drives the window service through a headless application with two monitors, a cursor and the
 * window "main", then checks the reply text of each command. The fixture builds and runs the
 * application once per test, then edits the headless window's state directly, so every query reads
 * values the test set itself. `call` sends a command without naming a sender, so replies default
 * to main. The tests cover label lookup, geometry in physical pixels, one flag per state query,
 * monitor data, maximise toggling, failures reported by the host, and calls made from another
 * thread.
 */
#include "shell/services/window_service.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using namespace orvane::testing;

// Two monitors side by side. The left one is at scale 2, and its work area starts 40 pixels down
// and is 40 pixels shorter. The right one is unnamed, at scale 1, and starts at x 2560, where the
// left one ends. The cursor at 12.5, 40 lies on the left monitor.
host::headless::HeadlessOptions two_monitors() {
    host::headless::HeadlessOptions options;
    options.scale_factor = 2;
    options.monitors = {
        host::Monitor{"Left", {2560, 1440}, {0, 0}, {2560, 1400}, {0, 40}, 2},
        host::Monitor{std::nullopt, {1920, 1080}, {2560, 0}, {1920, 1080}, {2560, 0}, 1},
    };
    options.cursor = {12.5, 40};
    return options;
}

// An application with the window "main" (800 x 600 points at scale 2) and its web view.
struct WindowFixture : ::testing::Test {
    // Outer position and border sizes are set after `run`, and the geometry test derives its
    // expected inner rectangle from them.
    WindowFixture() : h(two_monitors()) {
        host::WindowAttributes main;
        main.label = "main";
        main.title = "Orvane";
        h.app->set_configured_windows({main});
        h.app->run(nullptr);
        window = h.backend->window("main");
        window->state.outer_position = {100, 50};
        window->state.frame_width = 2;
        window->state.title_height = 30;
    }

    // Parses the JSON body and sends the command without naming a window or web view, so label
    // defaults resolve to main.
    std::string call(const std::string& command, const std::string& body = "{}") {
        return outcome_text(call_service(*h.app, service, {command, json::parse(body)}));
    }

    HeadlessApp h;
    host::headless::HeadlessWindow* window = nullptr;
    WindowService service;
};

struct Case {
    std::string command, body, expected;
};

// All cases run in order against the same fixture, so a case sees any state that earlier cases
// left behind.
void expect_cases(WindowFixture& f, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(f.call(c.command, c.body), c.expected);
    }
}

// An absent, null or empty label all select the calling window. Only a label that names no window
// fails. A non-string label is a type error that names the key and the command.
TEST_F(WindowFixture, LabelPicksTheWindowAndDefaultsToTheCallersOwn) {
    expect_cases(
        *this,
        {
            {"title", "{}", ok(R"("Orvane")")},
            {"title", R"({"label":null})", ok(R"("Orvane")")},
            {"title", R"({"label":""})", ok(R"("Orvane")")},
            {"title", R"({"label":"main"})", ok(R"("Orvane")")},
            {"title", R"({"label":"settings"})", error("window not found")},
            {"cursor_position", R"({"label":"settings"})", error("window not found")},
            {"title", R"({"label":7})",
             error("invalid args `label` for command `title`: invalid type: integer `7`, expected "
                   "a string")},
        });

    // A window created after start must also be found by its label.
    host::WindowAttributes other;
    other.label = "other";
    other.title = "Other";
    ASSERT_TRUE(h.app->create_window(other));
    EXPECT_EQ(call("title", R"({"label":"other"})"), ok(R"("Other")"));
    // A call from the other window's web view defaults to that window.
    auto from_other = call_service(*h.app, service, {"title", json::object(), "other", "other"});
    EXPECT_EQ(outcome_text(from_other), ok(R"("Other")"));
}

// A bytes body has no keys, so the label cannot be read even though a JSON body may leave it out.
TEST_F(WindowFixture, RawBodyCannotCarryTheLabel) {
    auto outcome = call_service(*h.app, service, {"title", host::RawBody{"\x01\x02"}});
    EXPECT_EQ(outcome_text(outcome),
              error("command title expected a value for key label but the IPC call used a "
                    "bytes payload"));
}

// The window is 800 by 600 points at scale 2, so its inner size is 1600 by 1200. The outer width
// adds the 2 pixel frame on both sides (1604). The outer height adds the 30 pixel title bar plus
// the bottom frame (1232). The inner position is the outer one moved past the left frame and the
// title bar: 102 and 80. The cursor position is passed through unscaled.
TEST_F(WindowFixture, GeometryIsInPhysicalPixels) {
    expect_cases(*this, {
                            {"scale_factor", "{}", ok("2.0")},
                            {"inner_size", "{}", ok(R"({"width":1600,"height":1200})")},
                            {"outer_size", "{}", ok(R"({"width":1604,"height":1232})")},
                            {"outer_position", "{}", ok(R"({"x":100,"y":50})")},
                            {"inner_position", "{}", ok(R"({"x":102,"y":80})")},
                            {"cursor_position", "{}", ok(R"({"x":12.5,"y":40.0})")},
                        });
}

TEST_F(WindowFixture, StateQueriesReadTheirOwnFlag) {
    // Every flag differs from its neighbours, so a query wired to the wrong flag shows.
    auto& s = window->state;
    s.fullscreen = true, s.minimized = false, s.maximized = true, s.focused = false;
    s.decorated = true, s.resizable = false, s.maximizable = true, s.minimizable = false;
    s.closable = true, s.visible = false, s.enabled = true, s.always_on_top = false;
    s.theme = host::Theme::Dark;
    expect_cases(*this, {
                            {"is_fullscreen", "{}", ok("true")},
                            {"is_minimized", "{}", ok("false")},
                            {"is_maximized", "{}", ok("true")},
                            {"is_focused", "{}", ok("false")},
                            {"is_decorated", "{}", ok("true")},
                            {"is_resizable", "{}", ok("false")},
                            {"is_maximizable", "{}", ok("true")},
                            {"is_minimizable", "{}", ok("false")},
                            {"is_closable", "{}", ok("true")},
                            {"is_visible", "{}", ok("false")},
                            {"is_enabled", "{}", ok("true")},
                            {"is_always_on_top", "{}", ok("false")},
                            {"theme", "{}", ok(R"("dark")")},
                        });
}

// Monitors report size, position and work area in physical pixels, plus their scale factor, and an
// unnamed monitor reports a null name. The window and the primary monitor are both the left one. A
// point is matched against monitor bounds: x 3000 falls in the right monitor (2560 to 4480), and x
// -1 falls in none, giving null. Missing or mistyped point keys are argument errors.
TEST_F(WindowFixture, MonitorsHaveTheirWorkAreas) {
    const std::string left =
        R"({"name":"Left","size":{"width":2560,"height":1440},"position":{"x":0,"y":0},
            "workArea":{"position":{"x":0,"y":40},"size":{"width":2560,"height":1400}},
            "scaleFactor":2.0})";
    const std::string right =
        R"({"name":null,"size":{"width":1920,"height":1080},"position":{"x":2560,"y":0},
            "workArea":{"position":{"x":2560,"y":0},"size":{"width":1920,"height":1080}},
            "scaleFactor":1.0})";
    expect_cases(
        *this,
        {
            {"current_monitor", "{}", ok(left)},
            {"primary_monitor", "{}", ok(left)},
            {"available_monitors", "{}", ok("[" + left + "," + right + "]")},
            {"monitor_from_point", R"({"x":3000,"y":10.5})", ok(right)},
            {"monitor_from_point", R"({"x":-1,"y":0})", ok("null")},
            {"monitor_from_point", R"({"x":1})",
             error("command monitor_from_point missing required key y")},
            {"monitor_from_point", R"({"x":"1","y":0})",
             error("invalid args `x` for command `monitor_from_point`: invalid type: string \"1\", "
                   "expected f64")},
        });
    // With no monitor recorded for the window, the current monitor is null rather than an error.
    window->state.monitor.reset();
    EXPECT_EQ(call("current_monitor"), ok("null"));
}

// With the monitor list emptied, the lookups still succeed, with null and an empty list.
TEST(WindowServiceMonitors, NoMonitorGivesNull) {
    host::headless::HeadlessOptions options;
    options.monitors.clear();
    HeadlessApp h(options);
    host::WindowAttributes main;
    main.label = "main";
    h.app->set_configured_windows({main});
    h.app->run(nullptr);
    WindowService service;
    EXPECT_EQ(outcome_text(call_service(*h.app, service, {"primary_monitor"})), ok("null"));
    EXPECT_EQ(outcome_text(call_service(*h.app, service, {"available_monitors"})), ok("[]"));
}

// The toggle acts only on a resizable window. There, a maximized window is restored whatever
// `maximizable` says, and an unmaximized one is maximized only when it is also maximizable. So
// resizable, not maximizable and not maximized stays unmaximized, while not resizable and
// maximized stays maximized.
TEST_F(WindowFixture, ToggleMaximizeFollowsResizableAndMaximizable) {
    struct Toggle {
        bool resizable, maximizable, maximized_before, maximized_after;
    };
    const Toggle cases[] = {
        {true, true, true, false},   {true, false, true, false}, {true, true, false, true},
        {true, false, false, false}, {false, true, true, true},  {false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "resizable " << c.resizable << " maximizable "
                                          << c.maximizable << " maximized " << c.maximized_before);
        window->state.resizable = c.resizable;
        window->state.maximizable = c.maximizable;
        window->state.maximized = c.maximized_before;
        EXPECT_EQ(call("internal_toggle_maximize"), ok("null"));
        EXPECT_EQ(window->state.maximized, c.maximized_after);
    }
}

// `drags` counts the move drags begun on the window, and one call must start exactly one.
TEST_F(WindowFixture, StartDraggingStartsAMoveDrag) {
    EXPECT_EQ(call("start_dragging"), ok("null"));
    EXPECT_EQ(window->state.drags, 1);
}

// `failing` lists host operations that fail with "<name> failed". The toggle's error comes from
// its `is_resizable` query, so the test shows it asks for that flag.
TEST_F(WindowFixture, WindowingFailuresCarryTheHostsMessage) {
    window->failing = {"title", "start_dragging", "is_resizable"};
    EXPECT_EQ(call("title"), error("title failed"));
    EXPECT_EQ(call("start_dragging"), error("start_dragging failed"));
    EXPECT_EQ(call("internal_toggle_maximize"), error("is_resizable failed"));
}

// Only main exists. Commands this service does not serve, including setters and an empty name,
// come back as not handled.
TEST_F(WindowFixture, AllWindowsAndUnhandledCommands) {
    EXPECT_EQ(call("get_all_windows"), ok(R"(["main"])"));
    for (const char* command : {"activity_name", "scene_identifier", "close", "set_title", ""}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(call(command), kNotHandled);
    }
}

TEST_F(WindowFixture, CallFromAnotherThreadIsCarriedOutOnTheMainThread) {
    // The call runs on a worker thread, which keeps the test thread free to act as the main
    // thread.
    auto outcome = std::async(std::launch::async, [&] {
        return outcome_text(call_service(*h.app, service, {"is_maximized"}));
    });
    // The worker waits for the main thread, which runs the query only when it takes its queue.
    EXPECT_EQ(outcome.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Pumping the headless loop lets the queued query run, and pumping stops once the worker's
    // result is ready.
    while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        h.backend->pump_for(std::chrono::milliseconds(10));
    EXPECT_EQ(outcome.get(), ok("false"));
}

}  // namespace
}  // namespace orvane::shell
