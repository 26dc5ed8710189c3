#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "base/result.hpp"
#include "host/geometry.hpp"

namespace orvane::host::gtk {

// Monitors and the cursor of the default display, in physical pixels (GDK's application
// pixels times each monitor's scale factor).
Monitor describe_monitor(GdkMonitor* monitor);
std::vector<Monitor> list_monitors();
std::optional<Monitor> primary_monitor();
std::optional<Monitor> monitor_at(double x, double y);
Result<CursorPosition> pointer_position();

}  // namespace orvane::host::gtk
