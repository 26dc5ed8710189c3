/*
 * Runs queued tasks on one detached thread. `submit` queues under the shared mutex and starts the
 * thread on the first accepted task. `serve` takes tasks in order and runs them unlocked. `stop`,
 * which the destructor also calls, marks the shared state stopped and wakes the thread so it
 * returns.
 */
#include "host/serial_worker.hpp"

namespace orvane::host {

SerialWorker::SerialWorker(Limits limits, ThreadStarter start)
    : limits_(limits), start_(std::move(start)) {}

SerialWorker::~SerialWorker() {
    stop();
}

void SerialWorker::serve(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        Task next;
        {
            std::unique_lock lock(shared->mutex);
            shared->ready.wait(lock, [&] { return shared->stopped || !shared->tasks.empty(); });
            // Stop is checked before the queue, so no waiting task runs once stopped.
            if (shared->stopped) return;
            next = std::move(shared->tasks.front());
            shared->tasks.pop_front();
            // A task's weight is released when it starts, so the running task counts against
            // neither limit.
            shared->weight -= next.weight;
        }
        run_contained(next.run);
    }
}

Result<SerialWorker::Queued> SerialWorker::submit(std::function<void()> task, size_t weight) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopped) return Error{"the worker has stopped"};
    if (shared_->tasks.size() >= limits_.tasks) return Queued::Full;
    // Comparing against the weight left avoids an overflowing sum. The first test keeps that
    // subtraction from wrapping once a heavy task, accepted into an empty queue, has pushed the
    // total past the limit. With a 4 MiB limit, 3 MiB waiting and a 2 MiB task, it does not fit.
    const bool fits =
        shared_->weight <= limits_.weight && weight <= limits_.weight - shared_->weight;
    if (!shared_->tasks.empty() && !fits) return Queued::Full;
    if (!started_) {
        // The thread waits for the lock held here before it looks at the queue.
        if (auto started = start_([shared = shared_] { serve(shared); }); !started)
            return started.error();
        started_ = true;
    }
    shared_->tasks.push_back(Task{std::move(task), weight});
    shared_->weight += weight;
    shared_->ready.notify_one();
    return Queued::Accepted;
}

void SerialWorker::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
        shared_->tasks.clear();
        shared_->weight = 0;
    }
    shared_->ready.notify_all();
}

size_t SerialWorker::waiting() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->tasks.size();
}

}  // namespace orvane::host
