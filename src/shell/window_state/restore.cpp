#include "shell/window_state/restore.hpp"

#include <cstdint>
#include <mutex>

namespace orvane::shell::window_state {

namespace {

using host::PhysicalPosition;
using host::PhysicalSize;

bool corner_on(int64_t x, int64_t y, const host::Monitor& monitor) {
    const int64_t left = monitor.position.x;
    const int64_t top = monitor.position.y;
    return left <= x && x < left + monitor.size.width && top <= y && y < top + monitor.size.height;
}

Status show_and_focus(host::Window& window) {
    if (auto shown = window.show(); !shown) return shown;
    return window.focus();
}

Status apply_saved(host::Window& window, const WindowState& saved,
                   const std::vector<host::Monitor>& monitors, StateFlags flags) {
    if (flags.any(StateFlags::DECORATIONS)) {
        if (auto s = window.set_decorations(saved.decorated); !s) return s;
    }
    if (flags.any(StateFlags::POSITION)) {
        bool on_a_monitor = false;
        for (const auto& monitor : monitors)
            on_a_monitor = on_a_monitor || touches_monitor(saved, monitor);
        // Off every monitor (a display was removed): keep the position the window was made with.
        if (on_a_monitor) {
            // A maximised window's own position is the maximised one; it returns to where it
            // was before.
            PhysicalPosition to = saved.maximized ? PhysicalPosition{saved.prev_x, saved.prev_y}
                                                  : PhysicalPosition{saved.x, saved.y};
            if (auto s = window.set_position(to); !s) return s;
        }
    }
    if (flags.any(StateFlags::SIZE)) {
        if (auto s = window.set_size(PhysicalSize{saved.width, saved.height}); !s) return s;
    }
    if (flags.any(StateFlags::MAXIMIZED) && saved.maximized) {
        if (auto s = window.maximize(); !s) return s;
    }
    if (flags.any(StateFlags::FULLSCREEN)) {
        if (auto s = window.set_fullscreen(saved.fullscreen); !s) return s;
    }
    // Restoring never hides: a saved "not visible" only skips this step.
    if (flags.any(StateFlags::VISIBLE) && saved.visible) return show_and_focus(window);
    return {};
}

Result<WindowState> read_live(host::Window& window, StateFlags flags) {
    WindowState live;
    if (flags.any(StateFlags::SIZE)) {
        auto size = window.inner_size();
        if (!size) return size.error();
        live.width = size->width;
        live.height = size->height;
    }
    if (flags.any(StateFlags::POSITION)) {
        auto position = window.outer_position();
        if (!position) return position.error();
        live.x = position->x;
        live.y = position->y;
    }
    struct Query {
        uint32_t flag;
        Result<bool> (host::Window::*ask)();
        bool WindowState::*field;
    };
    const Query queries[] = {
        {StateFlags::MAXIMIZED, &host::Window::is_maximized, &WindowState::maximized},
        {StateFlags::VISIBLE, &host::Window::is_visible, &WindowState::visible},
        {StateFlags::DECORATIONS, &host::Window::is_decorated, &WindowState::decorated},
        {StateFlags::FULLSCREEN, &host::Window::is_fullscreen, &WindowState::fullscreen},
    };
    for (const auto& query : queries) {
        if (!flags.any(query.flag)) continue;
        auto answer = (window.*query.ask)();
        if (!answer) return answer.error();
        live.*query.field = *answer;
    }
    return live;
}

}  // namespace

bool touches_monitor(const WindowState& state, const host::Monitor& monitor) {
    const int64_t left = state.x;
    const int64_t top = state.y;
    const int64_t right = left + state.width;
    const int64_t bottom = top + state.height;
    return corner_on(left, top, monitor) || corner_on(right, top, monitor) ||
           corner_on(left, bottom, monitor) || corner_on(right, bottom, monitor);
}

Status restore_window(host::Window& window, WindowStateCache& cache,
                      RestoringWindowState& restoring, const std::vector<host::Monitor>& monitors,
                      StateFlags flags) {
    std::lock_guard restoring_lock(restoring);
    return cache.with([&](WindowStates& states) -> Status {
        auto entry = states.find(window.label());
        if (entry != states.end() && !entry->second.is_default()) {
            return apply_saved(window, entry->second, monitors, flags);
        }
        auto live = read_live(window, flags);
        if (!live) return live.error();
        states[window.label()] = *live;
        if (flags.any(StateFlags::VISIBLE)) return show_and_focus(window);
        return {};
    });
}

}  // namespace orvane::shell::window_state
