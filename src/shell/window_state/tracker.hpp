#pragma once

#include <memory>
#include <string>

#include "host/window.hpp"
#include "shell/window_state/state_flags.hpp"
#include "shell/window_state/window_state_cache.hpp"

namespace orvane::shell::window_state {

// The window listener that keeps the entry of `label` up to date: resizes and moves (skipped
// while a restore runs and while the window is minimised or in full screen, resizes also while
// it is maximised), and a refresh on every close request.
host::Window::Listener make_tracker(std::string label, std::shared_ptr<WindowStateCache> cache,
                                    std::shared_ptr<RestoringWindowState> restoring,
                                    StateFlags flags);

}  // namespace orvane::shell::window_state
