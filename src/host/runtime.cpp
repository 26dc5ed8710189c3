#include "host/runtime.hpp"

#include <memory>
#include <thread>

namespace orvane::host {

namespace {
// A task's failure must not take the process down with it; it ends only that task.
void run_contained(const std::function<void()>& task) {
    try {
        task();
    } catch (...) {
    }
}
}  // namespace

void Runtime::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(start_mutex_);
        if (!started_) {
            started_ = true;
            for (unsigned i = 0; i < worker_count_; ++i) {
                std::thread([queue = queue_] {
                    for (;;) {
                        std::function<void()> next;
                        {
                            std::unique_lock lock(queue->mutex);
                            queue->ready.wait(lock, [&] { return !queue->tasks.empty(); });
                            next = std::move(queue->tasks.front());
                            queue->tasks.pop_front();
                        }
                        run_contained(next);
                    }
                }).detach();
            }
        }
    }
    {
        std::lock_guard lock(queue_->mutex);
        queue_->tasks.push_back(std::move(task));
    }
    queue_->ready.notify_one();
}

void Runtime::spawn_blocking(std::function<void()> task) {
    std::thread([task = std::move(task)] { run_contained(task); }).detach();
}

bool Runtime::started() const {
    std::lock_guard lock(start_mutex_);
    return started_;
}

}  // namespace orvane::host
