#pragma once

#include <gdk/gdk.h>

namespace orvane::host::gtk {

// The window manager's frame around a mapped toplevel, in device pixels of the root window;
// the window itself where nothing frames it.
GdkRectangle window_frame(GdkWindow* window);

}  // namespace orvane::host::gtk
