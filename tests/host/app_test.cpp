/*
 * Tests the host App's service store and event loop against a headless backend: registering
 * services by name, the order in which run events reach services and the run callback, window
 * creation with its startup hook, posting work to the main thread, and exit requests. Each test
 * builds its own HeadlessApp, adds services or a callback, then drives the loop with run, reopen,
 * pump or request_exit and compares a log of strings. Event kinds are logged as their integer
 * values, so the expected logs follow the RunEventKind numbering.
 */
#include "host/app.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "support/headless_app.hpp"

namespace orvane::host {
namespace {

using testing::HeadlessApp;

// Appends "name:kind" for every run event it receives to a log owned by the test, which must
// outlive the service.
class NamedService : public Service {
  public:
    NamedService(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    std::string_view name() const override { return name_; }
    void on_run_event(App&, RunEvent& event) override {
        log_->push_back(name_ + ":" + std::to_string(static_cast<int>(event.kind)));
    }

  private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Collects the service names in the order the store keeps them.
std::vector<std::string> names(const App& app) {
    std::vector<std::string> out;
    for (const auto& s : app.services())
        out.emplace_back(s->name());
    return out;
}

// Adding a second "a" drops the first one and appends the replacement, so a, b, c, a becomes b, c,
// a; lookup returns the replacement and an unknown name gives null.
TEST(ServiceStore, AddingReplacesTheSameNameAndAppends) {
    HeadlessApp h;
    std::vector<std::string> log;
    h.app->add_service(std::make_shared<NamedService>("a", &log));
    h.app->add_service(std::make_shared<NamedService>("b", &log));
    h.app->add_service(std::make_shared<NamedService>("c", &log));
    auto replacement = std::make_shared<NamedService>("a", &log);
    h.app->add_service(replacement);
    EXPECT_EQ(names(*h.app), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(h.app->service("a"), replacement);
    EXPECT_EQ(h.app->service("missing"), nullptr);
}

// run delivers kind 4 and reopen delivers kind 9; each goes to the services in the order they were
// added, then to the callback.
TEST(RunEvents, ReachEveryServiceInStoreOrderBeforeTheRunCallback) {
    HeadlessApp h;
    std::vector<std::string> log;
    h.app->add_service(std::make_shared<NamedService>("first", &log));
    h.app->add_service(std::make_shared<NamedService>("second", &log));
    h.app->run([&](const ShellHandle&, RunEvent& event) {
        log.push_back("callback:" + std::to_string(static_cast<int>(event.kind)));
    });
    h.backend->reopen();
    EXPECT_EQ(log, (std::vector<std::string>{"first:4", "second:4", "callback:4", "first:9",
                                             "second:9", "callback:9"}));
}

// The hook already finds window "main", and it logs before the callback sees Ready.
TEST(ReadyEvent, CreatesTheWindowsThenCallsTheStartupHookOnceThenDispatches) {
    HeadlessApp h;
    std::vector<std::string> log;
    WindowAttributes main;
    main.label = "main";
    h.app->set_configured_windows({main});
    h.app->set_startup_hook([&](const ShellHandle& app) {
        log.push_back(app->find_webview_window("main") ? "hook:window" : "hook:none");
        return Status{};
    });
    h.app->run([&](const ShellHandle&, RunEvent& event) {
        if (event.kind == RunEventKind::Ready) log.push_back("ready");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"hook:window", "ready"}));
}

// Records, at each creation hook, whether the web view had started loading.
class LoadWatcher : public Service {
  public:
    explicit LoadWatcher(std::vector<std::string>* log) : log_(log) {}
    std::string_view name() const override { return "load-watcher"; }
    void on_window_created(App& app, Window&) override { record(app, "window"); }
    void on_webview_created(App& app, Webview&) override { record(app, "webview"); }

  private:
    // At the first hook app.webview("main") may be null or not headless; both cases are logged as
    // "not loading".
    void record(App& app, const std::string& hook) {
        auto* webview = dynamic_cast<headless::HeadlessWebview*>(app.webview("main").get());
        log_->push_back(hook + (webview && webview->loading ? ":loading" : ":not loading"));
    }
    std::vector<std::string>* log_;
};

// Both hooks log "not loading", yet the web view is loading once run returns, so the load starts
// after the hooks.
TEST(CreateWindow, StartsTheLoadOnlyAfterEveryCreationHookHasRun) {
    HeadlessApp h;
    std::vector<std::string> log;
    h.app->add_service(std::make_shared<LoadWatcher>(&log));
    WindowAttributes main;
    main.label = "main";
    h.app->set_configured_windows({main});
    h.app->run(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"window:not loading", "webview:not loading"}));
    EXPECT_TRUE(h.backend->webview("main")->loading);
}

// On the main thread, post runs the task at once and returns true. From a worker, tasks wait until
// pump and then run in the order they were posted. Once request_exit and a pump have ended the
// loop, post returns false and run_on_main from another thread gives a non-ok result.
TEST(Post, RunsAtOnceOnTheMainThreadQueuesFromOthersAndFailsAfterTheLoopEnded) {
    HeadlessApp h;
    h.app->run(nullptr);
    bool ran = false;
    EXPECT_TRUE(h.app->post([&] { ran = true; }));
    EXPECT_TRUE(ran);

    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(h.app->post([&order, i] { order.push_back(i); }));
    });
    worker.join();
    EXPECT_TRUE(order.empty());
    h.backend->pump();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    EXPECT_TRUE(h.app->request_exit(0));
    h.backend->pump();
    EXPECT_TRUE(h.backend->ended());
    EXPECT_FALSE(h.app->post([] {}));
    std::thread late([&] { EXPECT_FALSE(h.app->run_on_main([] { return 1; }).ok()); });
    late.join();
}

// Expected log: 4 from run, then 1 for the prevented request, which keeps the loop going, then 1
// and 0 for the second request, which ends it with status 7.
TEST(Exit, DispatchesExitRequestedThenExitAndCanBePrevented) {
    HeadlessApp h;
    std::vector<std::string> log;
    bool prevent = true;
    h.app->run([&](const ShellHandle&, RunEvent& event) {
        log.push_back(std::to_string(static_cast<int>(event.kind)));
        if (event.kind == RunEventKind::ExitRequested && prevent) event.prevent_exit();
    });
    h.app->request_exit(7);
    h.backend->pump();
    EXPECT_FALSE(h.backend->ended());
    prevent = false;
    h.app->request_exit(7);
    h.backend->pump();
    EXPECT_EQ(h.backend->exit_status(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"4", "1", "1", "0"}));
}

}  // namespace
}  // namespace orvane::host
