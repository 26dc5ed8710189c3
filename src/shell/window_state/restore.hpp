#pragma once

#include <vector>

#include "base/result.hpp"
#include "host/geometry.hpp"
#include "host/window.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state.hpp"
#include "shell/window_state/window_state_cache.hpp"

namespace orvane::shell::window_state {

// Whether a corner of the saved rectangle lies on the monitor. Sums are taken in 64 bits, so
// huge values from a tampered file cannot wrap round onto a monitor.
bool touches_monitor(const WindowState& state, const host::Monitor& monitor);

// Applies the window's saved state, or records the live window when there is none. Holds the
// restoring lock, then the cache lock, throughout. The first failing window operation ends it
// with its error; what was done before stays done.
Status restore_window(host::Window& window, WindowStateCache& cache,
                      RestoringWindowState& restoring, const std::vector<host::Monitor>& monitors,
                      StateFlags flags);

}  // namespace orvane::shell::window_state
