/*
 * Copies the state of a live window into its cache entry, asking the window only for what `flags`
 * need. The maximised, minimised and full-screen answers are also fetched for SIZE and POSITION,
 * because they decide whether the geometry is normal enough to keep.
 */
#include "shell/window_state/refresh.hpp"

namespace orvane::shell::window_state {

Status refresh_window_state(WindowState& entry, host::Window& window, StateFlags flags) {
    bool maximized = false;
    // Asked for under SIZE or POSITION too, because `normal` below depends on it, even when the
    // entry's own `maximized` field is not refreshed.
    if (flags.any(StateFlags::SIZE | StateFlags::POSITION | StateFlags::MAXIMIZED)) {
        auto answer = window.is_maximized();
        if (!answer) return answer.error();
        maximized = *answer;
    }
    bool minimized = false;
    if (flags.any(StateFlags::SIZE | StateFlags::POSITION)) {
        auto answer = window.is_minimized();
        if (!answer) return answer.error();
        minimized = *answer;
    }
    // The entry's field changes only under its own flag; under SIZE or POSITION alone, the answer
    // is used only for `normal`.
    if (flags.any(StateFlags::MAXIMIZED)) entry.maximized = maximized;
    bool fullscreen = false;
    if (flags.any(StateFlags::SIZE | StateFlags::POSITION | StateFlags::FULLSCREEN)) {
        auto answer = window.is_fullscreen();
        if (!answer) return answer.error();
        fullscreen = *answer;
    }
    if (flags.any(StateFlags::FULLSCREEN)) entry.fullscreen = fullscreen;
    if (flags.any(StateFlags::DECORATIONS)) {
        auto answer = window.is_decorated();
        if (!answer) return answer.error();
        entry.decorated = *answer;
    }
    if (flags.any(StateFlags::VISIBLE)) {
        auto answer = window.is_visible();
        if (!answer) return answer.error();
        entry.visible = *answer;
    }
    // Full screen is kept like maximised: the geometry to return to is the normal one.
    const bool normal = !maximized && !minimized && !fullscreen;
    // While maximised, minimised or in full screen, the entry keeps its last normal width, height,
    // x and y.
    if (flags.any(StateFlags::SIZE) && normal) {
        auto size = window.inner_size();
        if (!size) return size.error();
        // A zero side leaves the previous width and height, as a pair, in place.
        if (size->width > 0 && size->height > 0) {
            entry.width = size->width;
            entry.height = size->height;
        }
    }
    // The inner size is stored with the outer position; restoring sets them back with the same
    // pairing.
    if (flags.any(StateFlags::POSITION) && normal) {
        auto position = window.outer_position();
        if (!position) return position.error();
        entry.x = position->x;
        entry.y = position->y;
    }
    return {};
}

}  // namespace orvane::shell::window_state
