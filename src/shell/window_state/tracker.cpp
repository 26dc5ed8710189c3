#include "shell/window_state/tracker.hpp"

#include "shell/window_state/refresh.hpp"

namespace orvane::shell::window_state {

namespace {

// A restore in progress causes moves and resizes of its own; those are not the user's.
bool restore_running(RestoringWindowState& restoring) {
    if (!restoring.try_lock()) return true;
    restoring.unlock();
    return false;
}

// Geometry reported while minimised or in full screen is not the window's normal geometry; a
// failing query counts as no.
bool minimized_or_fullscreen(host::Window& window) {
    return window.is_minimized().value_or(false) || window.is_fullscreen().value_or(false);
}

bool counts_as_maximized(host::Window& window) {
    return window.is_decorated().value_or(false) && window.is_resizable().value_or(false) &&
           window.is_maximized().value_or(false);
}

}  // namespace

host::Window::Listener make_tracker(std::string label, std::shared_ptr<WindowStateCache> cache,
                                    std::shared_ptr<RestoringWindowState> restoring,
                                    StateFlags flags) {
    return [label = std::move(label), cache = std::move(cache), restoring = std::move(restoring),
            flags](host::Window& window, host::WindowEvent& event) {
        switch (event.kind) {
            case host::WindowEventKind::Resized:
                if (!flags.any(StateFlags::SIZE) || restore_running(*restoring)) return;
                if (minimized_or_fullscreen(window) || counts_as_maximized(window)) return;
                cache->with([&](WindowStates& states) {
                    auto entry = states.find(label);
                    if (entry == states.end()) return;
                    entry->second.width = event.size.width;
                    entry->second.height = event.size.height;
                });
                return;
            case host::WindowEventKind::Moved:
                if (!flags.any(StateFlags::POSITION) || restore_running(*restoring)) return;
                if (minimized_or_fullscreen(window)) return;
                cache->with([&](WindowStates& states) {
                    auto entry = states.find(label);
                    if (entry == states.end()) return;
                    // A window system may report a place the window already has (X does once
                    // it maps a restored window); that leaves nothing and must not wipe the
                    // place a maximised window returns to.
                    if (entry->second.x == event.position.x && entry->second.y == event.position.y)
                        return;
                    entry->second.prev_x = entry->second.x;
                    entry->second.prev_y = entry->second.y;
                    entry->second.x = event.position.x;
                    entry->second.y = event.position.y;
                });
                return;
            case host::WindowEventKind::CloseRequested:
                cache->with([&](WindowStates& states) {
                    auto entry = states.find(label);
                    if (entry != states.end()) {
                        (void)refresh_window_state(entry->second, window, flags);
                    }
                });
                return;
            default:
                return;
        }
    };
}

}  // namespace orvane::shell::window_state
