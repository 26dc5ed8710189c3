#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace orvane::shell {

inline constexpr size_t kContextThreadStack = 8388608;  // 8 MiB
inline constexpr const char kContextThreadName[] = "generated brelo context creation";

// Runs `work` on a new thread with the given stack size and name (cut to what the system
// allows) and waits for it. Fails only when the thread cannot be started, with the system's
// error.
Status run_on_thread_and_wait(const std::string& name, size_t stack_size,
                              const std::function<void()>& work);

template <class T>
struct ThreadResult {
    Status started;
    std::optional<Result<T>> outcome;  // set once the thread ran
};

template <class T>
ThreadResult<T> run_on_large_stack(const std::string& name, size_t stack_size,
                                   const std::function<Result<T>()>& work) {
    ThreadResult<T> result;
    result.started =
        run_on_thread_and_wait(name, stack_size, [&] { result.outcome.emplace(work()); });
    return result;
}

}  // namespace orvane::shell
