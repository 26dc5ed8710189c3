/*
 * Tests the window behaviour handlers on headless windows. The close-request listener hides a
 * window instead of letting it close, the reopen handler shows "main" and then focuses it, and the
 * startup hook starts its task once on a thread of its own. `start` installs the close listener
 * and reopen handler and runs the app, so windows exist and the ready event has passed before a
 * test acts. Some tests call a handler directly on a standalone window or event to reach cases the
 * backend does not produce.
 */
#include "shell/window_behaviour.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>

#include "support/headless_app.hpp"

namespace orvane::shell {
namespace {

using host::RunEvent;
using host::RunEventKind;
using host::WindowEvent;
using host::WindowEventKind;
using host::headless::HeadlessWindow;
using testing::HeadlessApp;
using Operations = std::vector<std::string>;

// Attributes with only the label set.
host::WindowAttributes window_named(std::string label) {
    host::WindowAttributes attributes;
    attributes.label = std::move(label);
    return attributes;
}

// An application whose windows exist and which has been through its ready event.
void start(HeadlessApp& h, std::vector<std::string> labels) {
    std::vector<host::WindowAttributes> windows;
    for (auto& label : labels)
        windows.push_back(window_named(std::move(label)));
    h.app->set_configured_windows(std::move(windows));
    h.app->add_window_listener(close_request_handler);
    h.app->run(reopen_handler);
}

// Closing any window, main or not, leaves it in place and hidden, with hide as its only operation.
TEST(CloseRequest, HidesAnyWindowAndKeepsIt) {
    for (const char* label : {"main", "settings"}) {
        SCOPED_TRACE(label);
        HeadlessApp h;
        start(h, {"main", "settings"});
        h.backend->request_close(label);
        HeadlessWindow* window = h.backend->window(label);
        ASSERT_NE(window, nullptr);  // not destroyed: the close was prevented
        EXPECT_TRUE(h.app->find_webview_window(label));
        EXPECT_FALSE(window->state.visible);
        EXPECT_EQ(window->operations, Operations{"hide"});
    }
}

// The close is prevented whatever hide returns, so a failing hide still leaves the window open.
TEST(CloseRequest, HidesAndPreventsEvenWhenHidingFails) {
    HeadlessWindow window(window_named("main"), 1);
    window.failing = {"hide"};
    WindowEvent event{WindowEventKind::CloseRequested};
    close_request_handler(window, event);
    EXPECT_TRUE(event.close_prevented());
}

// Only a close request is acted on. Every other event leaves the window visible, untouched and not
// prevented from closing.
TEST(CloseRequest, IgnoresEveryOtherWindowEvent) {
    for (auto kind :
         {WindowEventKind::DragEnter, WindowEventKind::DragDrop, WindowEventKind::Resized,
          WindowEventKind::Moved, WindowEventKind::Destroyed, WindowEventKind::Focused,
          WindowEventKind::ScaleFactorChanged, WindowEventKind::ThemeChanged}) {
        SCOPED_TRACE(static_cast<int>(kind));
        HeadlessWindow window(window_named("main"), 1);
        WindowEvent event{kind};
        close_request_handler(window, event);
        EXPECT_FALSE(event.close_prevented());
        EXPECT_TRUE(window.operations.empty());
        EXPECT_TRUE(window.state.visible);
    }
}

// Reopen tries `show`, then focuses main only if main is visible and not minimised at that point,
// whether or not show succeeded. A visible window whose show fails is still focused. A hidden
// window whose show fails is not, and neither is a minimised one that show leaves minimised.
// `show_unminimizes` decides whether show restores a minimised window.
TEST(Reopen, ShowsMainThenFocusesItOnlyIfItIsThenVisibleAndNotMinimised) {
    struct Case {
        const char* name;
        bool visible, minimized, show_unminimizes, has_visible_windows;
        std::set<std::string> failing;
        Operations operations;
        bool focused;
    };
    const Case cases[] = {
        {"hidden", false, false, true, false, {}, {"show", "focus"}, true},
        {"already shown", true, false, true, true, {}, {"show", "focus"}, true},
        {"minimised, show restores it", true, true, true, true, {}, {"show", "focus"}, true},
        {"minimised, still minimised after show", true, true, false, false, {}, {"show"}, false},
        {"show fails, focus still runs", true, false, true, true, {"show"}, {"focus"}, true},
        {"show fails on a hidden window", false, false, true, false, {"show"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        start(h, {"main"});
        HeadlessWindow& main = *h.backend->window("main");
        main.state.visible = c.visible;
        main.state.focused = false;
        main.state.minimized = c.minimized;
        main.show_unminimizes = c.show_unminimizes;
        main.failing = c.failing;
        h.backend->reopen(c.has_visible_windows);
        EXPECT_EQ(main.operations, c.operations);
        EXPECT_EQ(main.state.focused, c.focused);
        // Each focus also counts exactly one activation.
        EXPECT_EQ(main.state.activations, c.focused ? 1 : 0);
    }
}

// Reopen looks only for the window labelled main and does nothing when there is none.
TEST(Reopen, LeavesOtherWindowsAloneAndDoesNothingWithoutMain) {
    HeadlessApp h;
    start(h, {"settings"});
    HeadlessWindow& settings = *h.backend->window("settings");
    settings.state.visible = false;
    h.backend->reopen(false);
    EXPECT_TRUE(settings.operations.empty());
    EXPECT_FALSE(settings.state.visible);
}

// Calling the handler directly shows that no other run event touches main or prevents exit.
TEST(Reopen, EveryOtherRunEventPassesWithoutEffect) {
    HeadlessApp h;
    start(h, {"main"});
    HeadlessWindow& main = *h.backend->window("main");
    main.state.visible = false;
    for (auto kind :
         {RunEventKind::Exit, RunEventKind::ExitRequested, RunEventKind::WindowEvent,
          RunEventKind::WebviewEvent, RunEventKind::Ready, RunEventKind::Resumed,
          RunEventKind::MainEventsCleared, RunEventKind::Opened, RunEventKind::MenuEvent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        RunEvent event{kind};
        reopen_handler(h.app, event);
        EXPECT_TRUE(main.operations.empty());
        EXPECT_FALSE(event.exit_prevented());
    }
}

// A task that reports every start, so a test can wait for the first and count them. Shared with
// the worker, which may still hold it when the test ends.
struct CountingTask : std::enable_shared_from_this<CountingTask> {
    // Atomic because the task runs on a worker thread while the test reads the count.
    std::atomic<int> starts{0};
    // Set only on the first start, since a promise can be given a value just once.
    std::promise<host::ShellHandle> first;

    // The task holds a shared pointer to this object, so the object outlives the test while a
    // worker still runs it. The object must already be owned by a shared_ptr for
    // `shared_from_this` to work.
    UpdateTask task() {
        return [self = shared_from_this()](host::ShellHandle app) {
            if (self->starts.fetch_add(1) == 0) self->first.set_value(std::move(app));
        };
    }
};

// The hook runs once at ready, and the task's first start resolves the future with the same app
// handle. After an extra reopen, close request and pump, the hook count and the start count are
// both still one.
TEST(StartupHook, RunsOnceAtReadyAndStartsTheTaskOnceWithTheApplication) {
    HeadlessApp h;
    auto counting = std::make_shared<CountingTask>();
    int hook_runs = 0;
    h.app->set_startup_hook([&](const host::ShellHandle& app) {
        ++hook_runs;
        return run_startup(app, counting->task());
    });
    start(h, {"main"});
    auto first = counting->first.get_future();
    // The wait is bounded, so a task that never starts fails the test instead of hanging it.
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(first.get(), h.app);
    // It ran on a thread of its own: the pool that page commands share was never started.
    EXPECT_FALSE(h.app->runtime().started());
    // Further events of the run do not call the hook again.
    h.backend->reopen();
    h.backend->request_close("main");
    h.backend->pump();
    EXPECT_EQ(hook_runs, 1);
    EXPECT_EQ(counting->starts.load(), 1);
    // The engine has no over-scroll switch: nothing reaches the page.
    EXPECT_TRUE(h.backend->webview("main")->evaluated.empty());
}

// Without a main window, the hook still starts the task, and the event loop keeps running.
TEST(StartupHook, WithoutMainStillStartsTheTaskAndSucceeds) {
    HeadlessApp h;
    auto counting = std::make_shared<CountingTask>();
    h.app->set_startup_hook(
        [&](const host::ShellHandle& app) { return run_startup(app, counting->task()); });
    start(h, {"settings"});
    auto first = counting->first.get_future();
    ASSERT_EQ(first.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(h.backend->ended());  // a failing hook would have stopped the loop
    EXPECT_EQ(counting->starts.load(), 1);
}

}  // namespace
}  // namespace orvane::shell
