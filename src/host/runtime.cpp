/*
 * Runs tasks either on a pool of detached workers that share one queue and start on the first
 * `spawn`, or each on a thread of its own.
 */
#include "host/runtime.hpp"

namespace orvane::host {

Status Runtime::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(start_mutex_);
        // The pool starts under `start_mutex_`, so concurrent first calls start it only once;
        // `failed` keeps the last start failure.
        if (!started_) {
            Status failed;
            unsigned running = 0;
            for (unsigned i = 0; i < worker_count_; ++i) {
                // Each worker holds its own copy of the queue pointer, so the queue lives as long
                // as any worker.
                auto started = start_([queue = queue_] {
                    for (;;) {
                        std::function<void()> next;
                        {
                            std::unique_lock lock(queue->mutex);
                            queue->ready.wait(lock, [&] { return !queue->tasks.empty(); });
                            next = std::move(queue->tasks.front());
                            queue->tasks.pop_front();
                        }
                        // The task runs outside the lock so the other workers can take tasks
                        // meanwhile.
                        run_contained(next);
                    }
                });
                if (started)
                    ++running;
                else
                    failed = started;
            }
            // A pool with fewer workers still serves; with none, a later call tries again.
            if (running == 0) return failed;
            started_ = true;
        }
    }
    {
        std::lock_guard lock(queue_->mutex);
        queue_->tasks.push_back(std::move(task));
    }
    // Notifying after the lock is released spares the woken worker from blocking on it.
    queue_->ready.notify_one();
    return {};
}

Status Runtime::spawn_blocking(std::function<void()> task) {
    return start_([task = std::move(task)] { run_contained(task); });
}

bool Runtime::started() const {
    std::lock_guard lock(start_mutex_);
    return started_;
}

}  // namespace orvane::host
