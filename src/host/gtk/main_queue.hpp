#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvane::host::gtk {

// Work posted to the main thread from any thread: a locked queue of our own, drained in order
// by an idle source on the default main context. Once closed it refuses work and drops what
// is queued, so a caller waiting on dropped work sees a broken promise. Shared, so that a
// responder or an idle source that outlives the backend finds a closed queue, not freed memory.
class MainQueue : public std::enable_shared_from_this<MainQueue> {
  public:
    static std::shared_ptr<MainQueue> create();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    bool post(std::function<void()> work);
    // Runs the work at once on the main thread, else posts it.
    bool run_or_post(std::function<void()> work);
    void close();
    bool closed() const;

    // The thread that runs the loop; recorded at construction and again when the loop starts.
    void set_main_thread();
    bool is_main_thread() const;

  private:
    MainQueue();
    static int drain(void* queue);

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    bool wake_pending_ = false;
    bool closed_ = false;
    std::thread::id main_thread_;
};

}  // namespace orvane::host::gtk
