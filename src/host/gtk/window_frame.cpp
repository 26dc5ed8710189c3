#include "host/gtk/window_frame.hpp"

#include <optional>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace orvane::host::gtk {

namespace {

#ifdef GDK_WINDOWING_X11
// The frame is the ancestor just below the root. GDK's own answer subtracts the frame extents
// property from the window's origin, and while a window manager redecorates (openbox on
// maximise) that property trails the window's move, giving a place the frame never had.
std::optional<GdkRectangle> x11_frame(GdkWindow* window) {
    GdkDisplay* display = gdk_window_get_display(window);
    ::Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
    ::Window top = GDK_WINDOW_XID(window);
    bool found = false;
    gdk_x11_display_error_trap_push(display);
    for (int depth = 0; depth < 16 && !found; ++depth) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(xdisplay, top, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == 0)
            found = true;
        else
            top = parent;
    }
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, bits = 0;
    found = found && XGetGeometry(xdisplay, top, &root, &x, &y, &width, &height, &border, &bits);
    if (gdk_x11_display_error_trap_pop(display) != 0 || !found) return std::nullopt;
    return GdkRectangle{x, y, static_cast<int>(width + 2 * border),
                        static_cast<int>(height + 2 * border)};
}
#endif

}  // namespace

GdkRectangle window_frame(GdkWindow* window) {
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_WINDOW(window)) {
        if (auto frame = x11_frame(window)) return *frame;
    }
#endif
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    int scale = gdk_window_get_scale_factor(window);
    return GdkRectangle{frame.x * scale, frame.y * scale, frame.width * scale,
                        frame.height * scale};
}

}  // namespace orvane::host::gtk
