#pragma once

#include "base/result.hpp"
#include "host/window.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state.hpp"

namespace orvane::shell::window_state {

// Brings an entry up to date from its live window. Size and position are read only while the
// window is neither maximised, minimised nor in full screen, and a size with a zero side is
// not kept; prev_x
// and prev_y are left alone. The first failing query ends it; fields set before keep their
// new values.
Status refresh_window_state(WindowState& entry, host::Window& window, StateFlags flags);

}  // namespace orvane::shell::window_state
