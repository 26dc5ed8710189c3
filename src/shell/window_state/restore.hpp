#pragma once

#include <vector>

#include "base/result.hpp"
#include "host/backend.hpp"
#include "host/window.hpp"
#include "shell/window_state/placement.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state.hpp"
#include "shell/window_state/window_state_cache.hpp"

namespace orvane::shell::window_state {

// The backend's monitors, as a restore places windows on them; the primary one is asked for
// only when it is needed.
Desktop desktop_of(host::Backend& backend);

// Applies the window's saved state, fitted to the backend's desktop (asked for only then), or
// records the live window when there is none. Holds the restoring lock, then the cache lock,
// throughout. The first failing window operation ends it with its error; what was done before stays
// done. The entry itself is not changed: the file keeps what was read until the next save.
Status restore_window(host::Window& window, WindowStateCache& cache,
                      RestoringWindowState& restoring, host::Backend& backend, StateFlags flags);

}  // namespace orvane::shell::window_state
