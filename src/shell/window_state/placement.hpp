#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "host/geometry.hpp"
#include "shell/window_state/window_state.hpp"

namespace orvane::shell::window_state {

// The monitors a restored window may come back on, and the one that takes a window that lies
// on none of them, asked for only then (each answer may cost the display server a round trip).
struct Desktop {
    std::vector<host::Monitor> monitors;
    std::function<std::optional<host::Monitor>()> primary;
};

// Where and how large a window with a saved state comes back.
struct Placement {
    std::optional<host::PhysicalPosition> position;  // absent: where it was created
    host::PhysicalSize size;
};

// Whether a corner of the saved rectangle lies on the monitor. Sums are taken in 64 bits, so
// huge values from a tampered file cannot wrap round onto a monitor.
bool touches_monitor(const WindowState& state, const host::Monitor& monitor);

// The saved window fitted to the desktop of today. The monitor that holds it is the one it
// overlaps most, else the primary one. Its size is cut to that monitor's work area, and never
// below `minimum`; a side that had to be cut starts at the work area's edge. Its place (for a
// maximised window, the place it returns to) is kept when the window, at its new size, then
// has a corner on a monitor; otherwise it is centred in the work area.
Placement place_saved_window(const WindowState& saved, const Desktop& desktop,
                             host::PhysicalSize minimum);

}  // namespace orvane::shell::window_state
