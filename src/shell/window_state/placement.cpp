/*
 * Fits a saved window rectangle to the monitors of today. `holding_monitor` picks the monitor the
 * rectangle overlaps most, `work_area` gives the rectangle that monitor offers, and
 * `place_saved_window` cuts the size to it and then either keeps the saved place or centres the
 * window. The keep-or-centre test is `touches_monitor`, run against every monitor. All sums are
 * taken in 64 bits, so saved values near the 32-bit limits cannot wrap.
 */
#include "shell/window_state/placement.hpp"

#include <algorithm>
#include <cstdint>

namespace orvane::shell::window_state {

namespace {

struct Span {
    int64_t start;
    int64_t length;
};

// Half-open on both axes. On a monitor at x 0 with width 1920, x = 1919 is on it and x = 1920 is
// not.
bool corner_on(int64_t x, int64_t y, const host::Monitor& monitor) {
    const int64_t left = monitor.position.x;
    const int64_t top = monitor.position.y;
    return left <= x && x < left + monitor.size.width && top <= y && y < top + monitor.size.height;
}

// Length of the intersection of two half-open spans, or 0 when they are apart. For {0, 100} and
// {50, 100}: min(100, 150) - max(0, 50) = 50.
int64_t overlap(Span a, Span b) {
    return std::max<int64_t>(
        0, std::min(a.start + a.length, b.start + b.length) - std::max(a.start, b.start));
}

// Zero as soon as the spans are apart on either axis, so a rectangle beside a monitor has no area
// on it.
int64_t overlap_area(const WindowState& rect, const host::Monitor& monitor) {
    return overlap({rect.x, rect.width}, {monitor.position.x, monitor.size.width}) *
           overlap({rect.y, rect.height}, {monitor.position.y, monitor.size.height});
}

// The strict `>` keeps the first of two monitors with equal area, and never picks a monitor with
// zero overlap. The primary is asked for only when no monitor overlaps. An empty `primary`, or one
// that answers nothing, falls back to the first monitor. With no monitors at all, the result is
// nullopt.
std::optional<host::Monitor> holding_monitor(const WindowState& rect, const Desktop& desktop) {
    const host::Monitor* best = nullptr;
    int64_t best_area = 0;
    for (const auto& monitor : desktop.monitors) {
        if (int64_t area = overlap_area(rect, monitor); area > best_area) {
            best = &monitor;
            best_area = area;
        }
    }
    if (best) return *best;
    if (desktop.primary) {
        if (auto primary = desktop.primary()) return primary;
    }
    if (desktop.monitors.empty()) return std::nullopt;
    return desktop.monitors.front();
}

// The work area, or the whole monitor where the desktop names no work area.
struct Area {
    Span x, y;
};
// A zero on either side of the work area counts as "no work area", and the full monitor rectangle
// is used instead.
Area work_area(const host::Monitor& monitor) {
    if (monitor.work_area_size.width == 0 || monitor.work_area_size.height == 0)
        return {{monitor.position.x, monitor.size.width},
                {monitor.position.y, monitor.size.height}};
    return {{monitor.work_area_position.x, monitor.work_area_size.width},
            {monitor.work_area_position.y, monitor.work_area_size.height}};
}

// The subtraction is done in int64_t. A window longer than the area gives a negative gap, clamped
// to 0, so it starts at the area's start. Example: area start 0, length 1920, window 1280: 0 + 320
// = 320.
int32_t centred(Span area, uint32_t length) {
    return static_cast<int32_t>(area.start + std::max<int64_t>(0, (area.length - length) / 2));
}

}  // namespace

// The right and bottom corners are taken at left + width and top + height, one past the last
// pixel. So a window at x = -800 with width 800 counts as touching a monitor that starts at x = 0.
bool touches_monitor(const WindowState& state, const host::Monitor& monitor) {
    const int64_t left = state.x;
    const int64_t top = state.y;
    const int64_t right = left + state.width;
    const int64_t bottom = top + state.height;
    return corner_on(left, top, monitor) || corner_on(right, top, monitor) ||
           corner_on(left, bottom, monitor) || corner_on(right, bottom, monitor);
}

// Only the position is swapped for a maximised window; width and height stay the saved ones.
Placement place_saved_window(const WindowState& saved, const Desktop& desktop,
                             host::PhysicalSize minimum) {
    // A maximised window's own place is the maximised one; it returns to where it was before.
    WindowState rect = saved;
    if (saved.maximized) {
        rect.x = saved.prev_x;
        rect.y = saved.prev_y;
    }
    Placement placement;
    // This size is used as it stands when no monitor is found; the position is then left absent.
    placement.size = {std::max(saved.width, minimum.width), std::max(saved.height, minimum.height)};
    const auto holder = holding_monitor(rect, desktop);
    if (!holder) return placement;

    const Area area = work_area(*holder);
    // The cut tests use the saved size, not the size raised to the minimum. Example: work area
    // 1920x1040 and saved 2560x1440 cut both sides to 1920x1040, or to `minimum` where that is
    // larger.
    const bool cut_x = saved.width > area.x.length;
    const bool cut_y = saved.height > area.y.length;
    if (cut_x) placement.size.width = std::max(static_cast<uint32_t>(area.x.length), minimum.width);
    if (cut_y)
        placement.size.height = std::max(static_cast<uint32_t>(area.y.length), minimum.height);

    rect.width = placement.size.width;
    rect.height = placement.size.height;
    // The test uses the new size with the saved position, and any monitor counts, not only the
    // holding one.
    const bool on_a_monitor = std::any_of(desktop.monitors.begin(), desktop.monitors.end(),
                                          [&](const auto& m) { return touches_monitor(rect, m); });
    if (on_a_monitor) {
        // A side that was cut snaps to the work area's start; a side that was not cut keeps the
        // saved coordinate.
        placement.position = host::PhysicalPosition{
            cut_x ? static_cast<int32_t>(area.x.start) : rect.x,
            cut_y ? static_cast<int32_t>(area.y.start) : rect.y,
        };
    } else {
        // When no corner is on a monitor, both axes are centred in the holding monitor's work
        // area, cut or not.
        placement.position = host::PhysicalPosition{centred(area.x, placement.size.width),
                                                    centred(area.y, placement.size.height)};
    }
    return placement;
}

}  // namespace orvane::shell::window_state
