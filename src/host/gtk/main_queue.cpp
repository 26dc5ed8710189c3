/*
 * Runs posted closures on the main thread. post appends under the mutex and adds at most one idle
 * source at a time; drain then runs closures in order until the queue is empty or closed.
 * run_or_post skips the queue when the caller is already on the main thread, and close empties the
 * queue and refuses all later work.
 */
#include "host/gtk/main_queue.hpp"

#include <glib.h>

#include <utility>

namespace orvane::host::gtk {

std::shared_ptr<MainQueue> MainQueue::create() {
    return std::shared_ptr<MainQueue>(new MainQueue());
}

MainQueue::MainQueue() : main_thread_(std::this_thread::get_id()) {}

void MainQueue::set_main_thread() {
    std::lock_guard lock(mutex_);
    main_thread_ = std::this_thread::get_id();
}

bool MainQueue::is_main_thread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == main_thread_;
}

bool MainQueue::post(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        work_.push_back(std::move(work));
        // Only the post that flips wake_pending_ from false to true adds an idle source. While one
        // is pending, later posts just join the queue that source will drain.
        wake = !std::exchange(wake_pending_, true);
    }
    if (wake) {
        // The source holds its own shared_ptr copy, which the destroy notifier frees, so the queue
        // stays alive for as long as a source is pending.
        g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain,
                        new std::shared_ptr<MainQueue>(shared_from_this()),
                        [](gpointer p) { delete static_cast<std::shared_ptr<MainQueue>*>(p); });
    }
    return true;
}

bool MainQueue::run_or_post(std::function<void()> work) {
    if (!is_main_thread()) return post(std::move(work));
    if (closed()) return false;
    work();
    return true;
}

int MainQueue::drain(void* data) {
    auto& queue = **static_cast<std::shared_ptr<MainQueue>*>(data);
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(queue.mutex_);
            if (queue.closed_ || queue.work_.empty()) {
                queue.wake_pending_ = false;
                return G_SOURCE_REMOVE;
            }
            // The closure runs outside the lock so it can post more work. Because wake_pending_ is
            // still true, that work is picked up by this same loop rather than by a new source.
            next = std::move(queue.work_.front());
            queue.work_.pop_front();
        }
        next();
    }
}

void MainQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(work_);
    }
    // Destroyed outside the lock: a dropped closure's destructor may post or take other locks.
}

bool MainQueue::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

}  // namespace orvane::host::gtk
