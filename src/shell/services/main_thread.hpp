#pragma once

#include <utility>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/app.hpp"

namespace orvane::shell {

// Runs a window or web-view operation on the main thread (at once when called there, else
// posted and waited for) and gives its outcome; a loop that has ended is the host's failure.
template <class F>
Result<nlohmann::json> on_main_thread(host::App& app, F&& work) {
    auto outcome = app.run_on_main(std::forward<F>(work));
    if (!outcome) return outcome.error();
    return std::move(*outcome);
}

}  // namespace orvane::shell
