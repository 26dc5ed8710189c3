/*
 * Restores a window from its cache entry, or records the live window when there is no saved entry.
 * `restore_window` takes both locks and chooses the path. `apply_saved` places the window with
 * `place_saved_window` and applies the result step by step; `read_live` builds a fresh entry from
 * the window's answers. Either path can end with the window shown and focused.
 */
#include "shell/window_state/restore.hpp"

#include <cstdint>
#include <mutex>

namespace orvane::shell::window_state {

namespace {

using host::PhysicalPosition;
using host::PhysicalSize;

// A failing show returns its error without trying to focus.
Status show_and_focus(host::Window& window) {
    if (auto shown = window.show(); !shown) return shown;
    return window.focus();
}

// The steps run in a fixed order: decorations, position, size, maximise, full screen, show. The
// first failure returns and skips the rest. A window with no known minimum size is fitted with a
// zero minimum.
Status apply_saved(host::Window& window, const WindowState& saved, const Desktop& desktop,
                   StateFlags flags) {
    if (flags.any(StateFlags::DECORATIONS)) {
        if (auto s = window.set_decorations(saved.decorated); !s) return s;
    }
    // Fitted to today's monitors before anything is applied: a size the desktop cannot show
    // costs the web view memory in proportion to its area.
    const auto placement =
        place_saved_window(saved, desktop, window.min_inner_size().value_or(PhysicalSize{}));
    // An absent position, given when no monitor is found, leaves the window where it was created.
    if (flags.any(StateFlags::POSITION) && placement.position) {
        if (auto s = window.set_position(*placement.position); !s) return s;
    }
    if (flags.any(StateFlags::SIZE)) {
        if (auto s = window.set_size(placement.size); !s) return s;
    }
    // A saved state that is not maximised does nothing here; a maximised window is not
    // unmaximised.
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

// Fields whose flags are off keep the values of a default-constructed WindowState. The four
// boolean queries go through a table of member pointers, each pairing a flag, a window query and
// the field it fills. The first failing query returns its error.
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

// The lambda captures `backend` by reference, so the Desktop must not be used after the backend is
// gone. The monitor list itself is fetched at once.
Desktop desktop_of(host::Backend& backend) {
    return Desktop{backend.available_monitors(), [&backend] { return backend.primary_monitor(); }};
}

// The lock order is restoring, then cache. Other code that takes both must keep this order, or the
// two can deadlock.
Status restore_window(host::Window& window, WindowStateCache& cache,
                      RestoringWindowState& restoring, host::Backend& backend, StateFlags flags) {
    std::lock_guard restoring_lock(restoring);
    return cache.with([&](WindowStates& states) -> Status {
        auto entry = states.find(window.label());
        // An entry with `is_default()` true is treated like a missing one, so the live window is
        // recorded over it.
        if (entry != states.end() && !entry->second.is_default()) {
            return apply_saved(window, entry->second, desktop_of(backend), flags);
        }
        auto live = read_live(window, flags);
        if (!live) return live.error();
        // This inserts a new entry, or overwrites the default one found above.
        states[window.label()] = *live;
        if (flags.any(StateFlags::VISIBLE)) return show_and_focus(window);
        return {};
    });
}

}  // namespace orvane::shell::window_state
