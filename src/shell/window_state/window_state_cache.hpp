#pragma once

#include <condition_variable>
#include <mutex>
#include <utility>

#include "shell/window_state/window_state.hpp"

namespace orvane::shell::window_state {

// The states of every window known this run, shared by the service's hooks. Entries are
// added, never removed: labels without a window this run are written back unchanged.
class WindowStateCache {
  public:
    explicit WindowStateCache(WindowStates states = {}) : states_(std::move(states)) {}

    // Runs `work` with the entries, under the cache lock.
    template <class F>
    decltype(auto) with(F&& work) {
        std::lock_guard lock(mutex_);
        return work(states_);
    }

  private:
    std::mutex mutex_;
    WindowStates states_;
};

// Held for the whole of a restore. Moves and resizes try it without waiting, so the events a
// restore itself causes are not recorded. Unlike a plain mutex it may be tried on the thread
// that holds it (a backend can deliver such events from inside a restore's own call).
class RestoringWindowState {
  public:
    void lock() {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [&] { return !held_; });
        held_ = true;
    }
    bool try_lock() {
        std::lock_guard lock(mutex_);
        if (held_) return false;
        held_ = true;
        return true;
    }
    void unlock() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_one();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
};

}  // namespace orvane::shell::window_state
