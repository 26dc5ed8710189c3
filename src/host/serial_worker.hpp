#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/result.hpp"
#include "host/detached_thread.hpp"

namespace orvane::host {

// One thread that runs tasks one after the other, in the order they were queued, fed by a
// bounded queue. The thread starts with the first task; when it cannot start, that call fails
// and the next call tries again. Nothing ever waits for the thread: stopping drops the tasks
// that wait and lets the running one end on its own.
class SerialWorker {
  public:
    struct Limits {
        size_t tasks = 64;        // waiting tasks; the running one is not counted
        size_t weight = 4 << 20;  // their total weight (a task's size in bytes, say)
    };
    enum class Queued { Accepted, Full };

    explicit SerialWorker(Limits limits, ThreadStarter start = start_detached_thread);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues a task behind those already queued. A full queue refuses it and answers Full: what
    // waits keeps its place. A task heavier than the weight left is refused the same way,
    // unless nothing waits, so that any one task can be run.
    Result<Queued> submit(std::function<void()> task, size_t weight = 0);
    // Drops the waiting tasks; the thread ends after the task it runs. Later submits fail.
    void stop();
    // Tasks queued and not yet started.
    size_t waiting() const;

  private:
    struct Task {
        std::function<void()> run;
        size_t weight;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<Task> tasks;
        size_t weight = 0;
        bool stopped = false;
    };
    static void serve(const std::shared_ptr<Shared>& shared);

    Limits limits_;
    ThreadStarter start_;
    bool started_ = false;  // under shared_->mutex
    // Shared with the thread, which may outlive the worker.
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace orvane::host
