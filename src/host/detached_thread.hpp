#pragma once

#include <functional>

#include "base/result.hpp"

namespace orvane::host {

// Starts a thread that nothing joins. A thread the system cannot give (no memory for its
// stack, too many threads) is an error value, never an exception: callers run inside GTK
// callbacks, where an exception would end the process.
Status start_detached_thread(std::function<void()> body);

// How a component starts its threads; tests give one that fails.
using ThreadStarter = std::function<Status(std::function<void()>)>;

// A task's failure must not take the process down with it; it ends only that task, with a line
// on standard error that says what failed.
void run_contained(const std::function<void()>& task);

}  // namespace orvane::host
