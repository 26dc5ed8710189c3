/*
 * Tests SerialWorker, which runs submitted tasks one after another on one thread it starts through
 * a ThreadStarter, and Runtime, which spawns tasks on a pool and on a blocking path. Limits bound
 * how many tasks may wait and their summed weight. A task over either bound is refused while the
 * tasks already queued stay. Log records order and threads, Blocker keeps the worker busy so that
 * later tasks must wait, and CountingStarter makes chosen thread starts fail.
 */
#include "host/serial_worker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/runtime.hpp"

namespace orvane::host {
namespace {

using namespace std::chrono_literals;

// What the tasks did, in order, and on which threads.
struct Log {
    std::mutex mutex;
    std::vector<std::string> done;
    std::vector<std::thread::id> threads;
    void add(std::string what) {
        std::lock_guard lock(mutex);
        done.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    }
    // Polls every millisecond instead of waiting on a condition. After ten seconds it returns
    // whatever is logged, so a missing task fails the comparison instead of hanging the test.
    std::vector<std::string> wait_for(size_t count) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            {
                std::lock_guard lock(mutex);
                if (done.size() >= count || std::chrono::steady_clock::now() > deadline)
                    return done;
            }
            std::this_thread::sleep_for(1ms);
        }
    }
};

// A first task that holds the worker until released, so that later ones wait.
struct Blocker {
    std::promise<void> started, release;
    // go is shared so the task can wait on it while the test keeps release; release.set_value then
    // lets the blocked task finish.
    std::shared_future<void> go = release.get_future().share();
    std::function<void()> task(Log& log) {
        return [this, &log] {
            started.set_value();
            go.wait();
            log.add("blocker");
        };
    }
};

// Counts the threads a worker starts, failing the first `failures` of them.
struct CountingStarter {
    int started = 0;
    int failures = 0;
    ThreadStarter starter() {
        return [this](std::function<void()> body) -> Status {
            // Failures are used up first, so failures = 1 fails only the first start and lets the
            // second through; started counts only threads handed to start_detached_thread.
            if (failures > 0) {
                --failures;
                return Error{"failed to start a thread: Resource temporarily unavailable"};
            }
            ++started;
            return start_detached_thread(std::move(body));
        };
    }
};

TEST(SerialWorker, RunsEveryTaskOnOneThreadInTheOrderQueued) {
    Log log;
    CountingStarter threads;
    // A limit of 100 waiting tasks and a weight of 1000 leave room for all 50 submissions, even if
    // none has run yet.
    SerialWorker worker({100, 1000}, threads.starter());
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back(std::to_string(i));
        auto queued = worker.submit([&log, i] { log.add(std::to_string(i)); });
        ASSERT_TRUE(queued.ok());
        EXPECT_EQ(*queued, SerialWorker::Queued::Accepted);
    }
    EXPECT_EQ(log.wait_for(50), expected);
    // One thread for 50 tasks: the worker starts its thread once and reuses it.
    EXPECT_EQ(threads.started, 1);
    for (auto id : log.threads)
        EXPECT_EQ(id, log.threads.front());
    EXPECT_NE(log.threads.front(), std::this_thread::get_id());
}

TEST(SerialWorker, AFullQueueRefusesTheNewestAndKeepsWhatWaits) {
    struct Case {
        const char* what;
        SerialWorker::Limits limits;
        std::vector<size_t> weights;  // of the tasks queued behind the running one
        std::vector<std::string> run;
    };
    // Second case, limit 10: weight 6 fits (6), 5 would make 11 and is refused, 4 makes 10 and
    // fits, 1 would make 11 and is refused. Third case: a task heavier than the whole limit is
    // refused even into an empty queue, and the light one after it is taken.
    const Case cases[] = {
        {"three may wait", {3, 1000}, {1, 1, 1, 1, 1}, {"blocker", "0", "1", "2"}},
        {"weight left too small", {10, 10}, {6, 5, 4, 1}, {"blocker", "0", "2"}},
        {"a heavy task into an empty queue", {10, 10}, {100, 1}, {"blocker", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        Blocker blocker;
        SerialWorker worker(c.limits);
        // Once the blocker runs, it no longer counts as waiting.
        ASSERT_TRUE(worker.submit(blocker.task(log)).ok());
        blocker.started.get_future().wait();
        std::vector<std::string> accepted{"blocker"};
        for (size_t i = 0; i < c.weights.size(); ++i) {
            auto queued = worker.submit([&log, i] { log.add(std::to_string(i)); }, c.weights[i]);
            ASSERT_TRUE(queued.ok());
            if (*queued == SerialWorker::Queued::Accepted) accepted.push_back(std::to_string(i));
        }
        EXPECT_EQ(accepted, c.run);
        // Waiting excludes the running blocker, hence one less than the number of tasks that run.
        EXPECT_EQ(worker.waiting(), c.run.size() - 1);
        blocker.release.set_value();
        EXPECT_EQ(log.wait_for(c.run.size()), c.run);
    }
}

TEST(SerialWorker, AThreadThatCannotStartFailsThatCallAndTheNextOneTriesAgain) {
    Log log;
    CountingStarter threads;
    threads.failures = 1;
    SerialWorker worker({10, 1000}, threads.starter());
    auto first = worker.submit([&log] { log.add("first"); });
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().message, "failed to start a thread: Resource temporarily unavailable");
    // The failed call left nothing queued, so the first task is lost and is not run by the thread
    // started later.
    EXPECT_EQ(worker.waiting(), 0u);
    auto second = worker.submit([&log] { log.add("second"); });
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(log.wait_for(1), std::vector<std::string>{"second"});
    EXPECT_EQ(threads.started, 1);
}

TEST(SerialWorker, StoppingDropsWhatWaitsWithoutWaitingForTheRunningTask) {
    Log log;
    Blocker blocker;
    SerialWorker worker({10, 1000});
    ASSERT_TRUE(worker.submit(blocker.task(log)).ok());
    blocker.started.get_future().wait();
    ASSERT_TRUE(worker.submit([&log] { log.add("waiting"); }).ok());
    worker.stop();  // returns while the blocker still runs
    EXPECT_EQ(worker.waiting(), 0u);
    auto later = worker.submit([&log] { log.add("later"); });
    EXPECT_FALSE(later.ok());
    blocker.release.set_value();
    EXPECT_EQ(log.wait_for(1), std::vector<std::string>{"blocker"});
    // The pause gives a dropped task time to run if it had not been dropped; the log must still
    // hold only the blocker.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.wait_for(1), std::vector<std::string>{"blocker"});
}

TEST(SerialWorker, ATaskThatThrowsEndsOnlyItself) {
    Log log;
    SerialWorker worker({10, 1000});
    // The throwing task must not end the worker thread, or the second task would never be logged.
    ASSERT_TRUE(worker.submit([] { throw std::runtime_error("boom"); }).ok());
    ASSERT_TRUE(worker.submit([&log] { log.add("after"); }).ok());
    EXPECT_EQ(log.wait_for(1), std::vector<std::string>{"after"});
}

TEST(Runtime, AWorkerThatCannotStartIsAnErrorOfThatCallNotAnAbort) {
    Log log;
    CountingStarter threads;
    threads.failures = 3;
    // Two pool workers; three failures cover both workers of the first spawn and one worker of the
    // second.
    Runtime runtime(2, threads.starter());
    // Both workers of the pool fail to start: the task is refused.
    auto spawned = runtime.spawn([&log] { log.add("pool"); });
    ASSERT_FALSE(spawned.ok());
    EXPECT_FALSE(runtime.started());
    // The next call starts the pool again; one of its two workers fails, one serves.
    ASSERT_TRUE(runtime.spawn([&log] { log.add("pool"); }).ok());
    EXPECT_TRUE(runtime.started());
    EXPECT_EQ(threads.started, 1);
    EXPECT_EQ(log.wait_for(1), std::vector<std::string>{"pool"});

    threads.failures = 1;
    // With one failure queued, this call takes it and fails; the next call starts a thread and
    // runs its task.
    EXPECT_FALSE(runtime.spawn_blocking([&log] { log.add("blocking"); }).ok());
    EXPECT_TRUE(runtime.spawn_blocking([&log] { log.add("blocking"); }).ok());
    EXPECT_EQ(log.wait_for(2), (std::vector<std::string>{"pool", "blocking"}));
}

}  // namespace
}  // namespace orvane::host
