/*
 * Tests MainQueue, which carries work posted from any thread onto the thread iterating the default
 * GLib main context, runs it in order, and refuses or drops work once closed. A pending source
 * keeps the queue alive after its owner lets go.
 */
#include "host/gtk/main_queue.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace orvane::host::gtk {
namespace {

// Iterates the default main context until `done` or a generous limit.
template <class F>
void iterate_until(F done) {
    // The deadline turns work that never runs into a failed count instead of a hung test.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
}

TEST(MainQueue, RunsWorkFromOtherThreadsInOrderOnTheLoopThread) {
    auto queue = MainQueue::create();
    queue->set_main_thread();
    std::vector<int> order;
    std::vector<bool> on_main;
    std::thread producer([&] {
        EXPECT_FALSE(queue->is_main_thread());
        for (int i = 0; i < 100; ++i) {
            EXPECT_TRUE(queue->post([&, i] {
                order.push_back(i);
                on_main.push_back(queue->is_main_thread());
            }));
        }
    });
    producer.join();
    // Nothing runs before the loop is iterated, even though the producer has finished posting.
    EXPECT_TRUE(order.empty());
    iterate_until([&] { return order.size() == 100; });
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(std::count(on_main.begin(), on_main.end(), false), 0);
}

TEST(MainQueue, ClosedRefusesWorkAndDropsWhatWasQueued) {
    auto queue = MainQueue::create();
    auto promise = std::make_shared<std::promise<int>>();
    auto future = promise->get_future();
    ASSERT_TRUE(queue->post([promise] { promise->set_value(1); }));
    queue->close();
    // Dropped, not run and not leaked: the waiting side sees a broken promise.
    promise.reset();
    EXPECT_THROW(future.get(), std::future_error);
    EXPECT_FALSE(queue->post([] {}));
    EXPECT_FALSE(queue->run_or_post([] {}));
    // The idle source that was already added finds a closed queue.
    g_main_context_iteration(nullptr, FALSE);
}

TEST(MainQueue, OutlivesItsOwnerWhileASourceIsPending) {
    bool ran = false;
    {
        auto queue = MainQueue::create();
        // The only outside reference to the queue goes at the closing brace; the posted work must
        // still run after it.
        queue->post([&] { ran = true; });
    }
    iterate_until([&] { return ran; });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orvane::host::gtk
