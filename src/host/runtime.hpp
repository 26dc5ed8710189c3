#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orvane::host {

// The asynchronous runtime: a small worker pool started on first use, and blocking workers
// for work that waits on the outside world. Tasks are detached: nothing joins them.
class Runtime {
  public:
    explicit Runtime(unsigned workers = 2) : worker_count_(workers) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> task);
    bool started() const;

  private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<std::function<void()>> tasks;
    };

    unsigned worker_count_;
    mutable std::mutex start_mutex_;
    bool started_ = false;
    // Shared with the workers, which outlive the runtime when the process ends around them.
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace orvane::host
