#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "base/result.hpp"
#include "host/detached_thread.hpp"

namespace orvane::host {

// The asynchronous runtime: a small worker pool started on first use, and blocking workers
// for work that waits on the outside world. Tasks are detached: nothing joins them. A thread
// that cannot be started fails the call that needed it, and the task does not run.
class Runtime {
  public:
    explicit Runtime(unsigned workers = 2, ThreadStarter start = start_detached_thread)
        : worker_count_(workers), start_(std::move(start)) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Status spawn(std::function<void()> task);
    // A thread of its own for one task: for the few tasks that block for long.
    Status spawn_blocking(std::function<void()> task);
    bool started() const;

  private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::function<void()>> tasks;
    };

    unsigned worker_count_;
    ThreadStarter start_;
    mutable std::mutex start_mutex_;
    bool started_ = false;
    // Shared with the workers, which outlive the runtime when the process ends around them.
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace orvane::host
