/*
 * Converts GDK's monitor and pointer geometry, given in application pixels, into physical pixels
 * by multiplying by each monitor's integer scale factor. describe_monitor builds one Monitor, and
 * list_monitors, primary_monitor and monitor_at each go through it for the default display.
 * pointer_position scales by the factor of the monitor under the pointer.
 */
#include "host/gtk/monitors.hpp"

#include <cmath>
#include <string>

namespace orvane::host::gtk {

namespace {

// A negative length becomes zero before scaling. For example, 1920 points at scale 2 give 3840
// pixels, and -5 gives 0.
uint32_t pixels(int points, int scale) {
    return static_cast<uint32_t>(std::max(0, points) * scale);
}

// GDK's model, which on X11 is the RandR output (the connector, such as "HDMI-1"); the maker
// where GDK knows no model.
std::optional<std::string> monitor_name(GdkMonitor* monitor) {
    for (const char* name :
         {gdk_monitor_get_model(monitor), gdk_monitor_get_manufacturer(monitor)}) {
        if (name && *name) return std::string(name);
    }
    return std::nullopt;
}

}  // namespace

Monitor describe_monitor(GdkMonitor* monitor) {
    int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle geometry, work;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work);
    Monitor out;
    out.name = monitor_name(monitor);
    out.size = {pixels(geometry.width, scale), pixels(geometry.height, scale)};
    // Positions are scaled but not clamped, so a monitor left of the origin keeps a negative x.
    out.position = {geometry.x * scale, geometry.y * scale};
    out.work_area_size = {pixels(work.width, scale), pixels(work.height, scale)};
    out.work_area_position = {work.x * scale, work.y * scale};
    out.scale_factor = scale;
    return out;
}

std::vector<Monitor> list_monitors() {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
        out.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    return out;
}

std::optional<Monitor> primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // An X server that names no primary output (Xvfb) still has a first one.
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::nullopt;
    return describe_monitor(monitor);
}

// The point is in physical pixels, and each monitor is a half-open box. With two 1920-wide
// monitors at x 0 and 1920, the point x = 1920 belongs only to the second.
std::optional<Monitor> monitor_at(double x, double y) {
    for (const auto& m : list_monitors()) {
        if (x >= m.position.x && x < m.position.x + static_cast<double>(m.size.width) &&
            y >= m.position.y && y < m.position.y + static_cast<double>(m.size.height))
            return m;
    }
    return std::nullopt;
}

Result<CursorPosition> pointer_position() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return Error{"no pointer device"};
    double x = 0, y = 0;
    gdk_device_get_position_double(pointer, nullptr, &x, &y);
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
    // With no monitor at that point, the scale falls back to 1, leaving GDK's coordinates
    // unchanged.
    int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return CursorPosition{x * scale, y * scale};
}

}  // namespace orvane::host::gtk
