#include "update/async_step.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "host/gobject_ref.hpp"

namespace orvane::update {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A context of the test's own, with a timer that wakes its iterations as the client's watchdog
// does.
class OwnLoop {
  public:
    OwnLoop() : context_(g_main_context_new()) {
        g_main_context_push_thread_default(context_);
        tick_ = g_timeout_source_new(10);
        g_source_set_callback(tick_, keep_ticking, nullptr, nullptr);
        g_source_attach(tick_, context_);
    }
    ~OwnLoop() {
        g_source_destroy(tick_);
        g_source_unref(tick_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    GMainContext* get() const { return context_; }

  private:
    static gboolean keep_ticking(gpointer) { return G_SOURCE_CONTINUE; }
    GMainContext* context_;
    GSource* tick_;
};

// A call that completes only when the test completes its task.
GTask* started_call(AsyncStep& step) {
    return g_task_new(nullptr, nullptr, AsyncStep::done, step.data());
}

TEST(AsyncStep, TheWaitEndsWhenTheCallCompletes) {
    OwnLoop loop;
    AsyncStep step;
    host::GRef<GTask> task(started_call(step));
    g_task_return_int(task.get(), 7);
    GAsyncResult* result = step.wait(loop.get(), [] { return false; });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(g_task_propagate_int(G_TASK(result), nullptr), 7);
}

// The library may never complete a call it was asked to cancel: the wait ends all the same.
TEST(AsyncStep, TheWaitEndsWhenGivenUpOnACallThatNeverCompletes) {
    OwnLoop loop;
    host::GRef<GTask> task;
    const auto start = Clock::now();
    {
        AsyncStep step;
        task.reset(started_call(step));
        EXPECT_EQ(step.wait(loop.get(), [&] { return Clock::now() - start >= 100ms; }), nullptr);
    }
    EXPECT_LT(Clock::now() - start, 5s);
    // Completing it after the waiter has gone touches nothing of the waiter's.
    g_task_return_int(task.get(), 7);
    task.reset();
    while (g_main_context_iteration(loop.get(), FALSE)) {
    }
}

}  // namespace
}  // namespace orvane::update
