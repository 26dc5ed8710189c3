#pragma once

#include <gio/gio.h>

#include <functional>

namespace orvane::update {

// One asynchronous GIO call, awaited by iterating the calling thread's own main context. The
// wait ends when the call completes or as soon as `give_up` says so, whatever the library
// does with a cancel it was sent: a call given up on that completes later releases what it
// holds itself, and one that never completes holds nothing of the waiter's.
class AsyncStep {
  public:
    AsyncStep();
    ~AsyncStep();
    AsyncStep(const AsyncStep&) = delete;
    AsyncStep& operator=(const AsyncStep&) = delete;

    // The callback and its data for the `..._async` call; asked for once, when it is made.
    static void done(GObject* source, GAsyncResult* result, gpointer data);
    gpointer data();

    // The call's result, or null when `give_up` answered true first. `give_up` is asked
    // after each iteration of `context`, which must wake it regularly (a timer does).
    GAsyncResult* wait(GMainContext* context, const std::function<bool()>& give_up);

  private:
    struct State;
    State* state_;
};

}  // namespace orvane::update
