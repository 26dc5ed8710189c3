/*
 * Wraps a GTK application window that holds one host web view and reports its state to the core.
 * The constructor applies the window attributes but leaves the window hidden; `open` shows it
 * once, honouring show and focus requests made before that. Getters and setters convert between
 * GTK points and physical pixels by the window's scale factor. They refuse to act once
 * `on_destroy` has marked the window destroyed. Signal handlers track the window state, mapping
 * and un-minimising through shared flags, and send close, destroy, geometry, focus and scale
 * changes to the backend's event sink as window events. `theme_changed` sends theme changes the
 * same way.
 */
#include "host/gtk/gtk_window.hpp"

#include <cmath>
#include <cstring>

#include "host/gtk/gtk_backend_impl.hpp"
#include "host/gtk/monitors.hpp"
#include "host/gtk/window_frame.hpp"

namespace orvane::host::gtk {

namespace {

// Rounds a size or position in points to the nearest whole point. For example, 799.5 becomes 800.
int points(double value) {
    return static_cast<int>(std::lround(value));
}

// Converts physical pixels to points, rounding halves away from zero. For example, 1601 pixels at
// scale 2 gives 800.5, which rounds to 801.
int to_points(int pixels, int scale) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) / scale));
}

// True for names ending in "-dark" or ":dark" in any case, such as "Adwaita-dark". The length
// check keeps the suffix comparison inside the string.
bool ends_with_dark(const char* name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    return (n >= 5 && g_ascii_strcasecmp(name + n - 5, "-dark") == 0) ||
           (n >= 5 && g_ascii_strcasecmp(name + n - 5, ":dark") == 0);
}

}  // namespace

// Dark when the settings prefer dark variants or the theme name has a dark suffix. Light when
// there are no default settings.
Theme current_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return Theme::Light;
    gboolean prefer_dark = FALSE;
    gchar* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &name, nullptr);
    // `g_object_get` hands back a copy of the name; `GChars` frees it when the function returns.
    GChars owned(name);
    return prefer_dark || ends_with_dark(name) ? Theme::Dark : Theme::Light;
}

GtkHostWindow::GtkHostWindow(GtkBackend& backend, const WindowAttributes& attributes,
                             std::shared_ptr<GtkHostWebview> webview)
    : backend_(backend),
      label_(attributes.label),
      webview_(std::move(webview)),
      maximizable_(attributes.maximizable),
      minimizable_(attributes.minimizable),
      min_width_(attributes.min_width.value_or(0)),
      min_height_(attributes.min_height.value_or(0)),
      visible_at_open_(attributes.visible),
      focus_at_open_(attributes.focus) {
    // The application keeps the toplevel in its window list; this reference is ours.
    window_ = retain(GTK_WINDOW(gtk_application_window_new(backend.application())));
    GtkWindow* w = window_.get();
    // The title stays set even where the title bar would hide it: window lists show it.
    gtk_window_set_title(w, attributes.title.c_str());
    // Sizes are given to GTK in points, rounded.
    gtk_window_set_default_size(w, points(attributes.width), points(attributes.height));
    GdkGeometry hints{};
    int mask = 0;
    // Hints are set only when some bound is given. A missing side falls back to 0 for a minimum
    // and to G_MAXSHORT for a maximum. For example, only max_width 1000 gives a maximum of 1000 by
    // G_MAXSHORT.
    if (attributes.min_width || attributes.min_height) {
        hints.min_width = points(attributes.min_width.value_or(0));
        hints.min_height = points(attributes.min_height.value_or(0));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (attributes.max_width || attributes.max_height) {
        hints.max_width = points(attributes.max_width.value_or(G_MAXSHORT));
        hints.max_height = points(attributes.max_height.value_or(G_MAXSHORT));
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask) gtk_window_set_geometry_hints(w, nullptr, &hints, GdkWindowHints(mask));
    gtk_window_set_resizable(w, attributes.resizable);
    gtk_window_set_decorated(w, attributes.decorations);
    gtk_window_set_deletable(w, attributes.closable);
    gtk_window_set_keep_above(w, attributes.always_on_top);
    // An explicit place needs both coordinates. With only one, centring is used if it was asked
    // for; otherwise nothing sets a place.
    if (attributes.x && attributes.y) {
        gtk_window_move(w, points(*attributes.x), points(*attributes.y));
    } else if (attributes.center) {
        gtk_window_set_position(w, GTK_WIN_POS_CENTER);
        // Remembered so that only the first show centres the window. `open`, `show` and
        // `set_position` clear it.
        centre_pending_ = true;
    }
    if (attributes.maximized) gtk_window_maximize(w);
    if (attributes.fullscreen) gtk_window_fullscreen(w);
    // When focus was not asked for, mapping the window does not give it focus.
    if (!attributes.focus) gtk_window_set_focus_on_map(w, FALSE);

    // The view is shown inside the window at once; the window itself waits for `open`.
    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(webview_->view()));
    gtk_widget_show(GTK_WIDGET(webview_->view()));
    // The menu bar's widgets (and the fonts their first sizing loads) wait until the first page
    // has committed: they are not needed before anything is drawn, and would hold up the main
    // thread while the engine starts.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(w), FALSE);
    // Its handler disconnects itself after the first commit or finish. The destructor disconnects
    // it if neither comes.
    g_signal_connect(webview_->view(), "load-changed", G_CALLBACK(on_first_load_changed), this);

    g_signal_connect(w, "delete-event", G_CALLBACK(on_delete_event), this);
    g_signal_connect(w, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(w, "configure-event", G_CALLBACK(on_configure_event), this);
    g_signal_connect(w, "map-event", G_CALLBACK(on_map_event), this);
    g_signal_connect(w, "unmap-event", G_CALLBACK(on_unmap_event), this);
    g_signal_connect(w, "window-state-event", G_CALLBACK(on_window_state_event), this);
    g_signal_connect(w, "realize", G_CALLBACK(on_realize), this);
    g_signal_connect(w, "notify::is-active", G_CALLBACK(on_notify_is_active), this);
    g_signal_connect(w, "notify::scale-factor", G_CALLBACK(on_notify_scale_factor), this);
}

// All handlers are disconnected first, so destroying the widget runs none of them on this object.
// The widget is destroyed only if `on_destroy` has not already seen GTK destroy it.
GtkHostWindow::~GtkHostWindow() {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    g_signal_handlers_disconnect_by_func(webview_->view(),
                                         reinterpret_cast<gpointer>(on_first_load_changed), this);
    backend_.forget_window(this);
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void GtkHostWindow::open() {
    // Runs once. A window made invisible and never asked to show stays hidden, but `opened_` is
    // still set, so a later `show` presents it directly.
    if (opened_) return;
    opened_ = true;
    if (!visible_at_open_ && !show_asked_) return;
    gtk_widget_show(GTK_WIDGET(window_.get()));
    // Focus is given when the attributes ask for it or when `focus` was called before opening
    // while a show was pending.
    if (focus_at_open_ || focus_asked_) gtk_window_present(window_.get());
    if (centre_pending_) {
        // Centred once: later shows go back to where the window was.
        gtk_window_set_position(window_.get(), GTK_WIN_POS_NONE);
        centre_pending_ = false;
    }
}

void GtkHostWindow::emit(WindowEvent& event) {
    // Nothing is sent while the backend has no event sink.
    if (BackendEvents* events = backend_.events()) events->on_window_event(*this, event);
}

// The integer scale factor GTK reports for the window widget. Every point-to-pixel conversion in
// this file multiplies or divides by it.
int GtkHostWindow::scale() const {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
}

Status GtkHostWindow::check_alive() const {
    if (destroyed_) return Error{"the window has been destroyed"};
    return {};
}

// Returns the error from any method returning Status or Result, so each method below first refuses
// a destroyed window.
#define ALIVE_OR_RETURN() \
    if (auto alive = check_alive(); !alive) return alive.error()

Result<double> GtkHostWindow::scale_factor() {
    ALIVE_OR_RETURN();
    return static_cast<double>(scale());
}

// When mapped, gives the origin of the window's drawing area on screen. Before that, gives the
// position GTK keeps for the window. Both are in points and are scaled to pixels.
Result<PhysicalPosition> GtkHostWindow::inner_position() {
    ALIVE_OR_RETURN();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    int x = 0, y = 0;
    if (gdk && gtk_widget_get_mapped(GTK_WIDGET(window_.get())))
        gdk_window_get_origin(gdk, &x, &y);
    else
        gtk_window_get_position(window_.get(), &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
}

Result<PhysicalPosition> GtkHostWindow::outer_position() {
    ALIVE_OR_RETURN();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    // When mapped, gives the frame's corner from `window_frame`, returned without further scaling.
    if (gdk && gtk_widget_get_mapped(GTK_WIDGET(window_.get()))) {
        GdkRectangle frame = window_frame(gdk);
        return PhysicalPosition{frame.x, frame.y};
    }
    int x = 0, y = 0;
    // While hidden, gives the place saved by `hide`, so a hidden window reports where it last was.
    if (hidden_at_)
        std::tie(x, y) = *hidden_at_;
    else
        gtk_window_get_position(window_.get(), &x, &y);
    return PhysicalPosition{x * scale(), y * scale()};
}

Result<PhysicalSize> GtkHostWindow::inner_size() {
    ALIVE_OR_RETURN();
    int width = 0, height = 0;
    // GTK gives the size in points. For example, 800x600 at scale 2 is reported as 1600x1200.
    gtk_window_get_size(window_.get(), &width, &height);
    return PhysicalSize{static_cast<uint32_t>(width * scale()),
                        static_cast<uint32_t>(height * scale())};
}

Result<PhysicalSize> GtkHostWindow::outer_size() {
    ALIVE_OR_RETURN();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    // Before mapping no frame is known, so the inner size is returned.
    if (!gdk || !gtk_widget_get_mapped(GTK_WIDGET(window_.get()))) return inner_size();
    GdkRectangle frame = window_frame(gdk);
    return PhysicalSize{static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height)};
}

Result<PhysicalSize> GtkHostWindow::min_inner_size() {
    ALIVE_OR_RETURN();
    // The minimum given at creation is rounded to points, clamped at 0 and scaled. A window made
    // without minimums reports 0x0.
    return PhysicalSize{static_cast<uint32_t>(std::max(0, points(min_width_)) * scale()),
                        static_cast<uint32_t>(std::max(0, points(min_height_)) * scale())};
}

Result<bool> GtkHostWindow::is_fullscreen() {
    ALIVE_OR_RETURN();
    // `state_` is set only by window-state events, so before the first one this and `is_minimized`
    // report false.
    return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<bool> GtkHostWindow::is_minimized() {
    ALIVE_OR_RETURN();
    return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkHostWindow::is_maximized() {
    ALIVE_OR_RETURN();
    return gtk_window_is_maximized(window_.get()) != FALSE;
}

Result<bool> GtkHostWindow::is_focused() {
    ALIVE_OR_RETURN();
    return gtk_window_is_active(window_.get()) != FALSE;
}

Result<bool> GtkHostWindow::is_decorated() {
    ALIVE_OR_RETURN();
    return gtk_window_get_decorated(window_.get()) != FALSE;
}

Result<bool> GtkHostWindow::is_resizable() {
    ALIVE_OR_RETURN();
    return gtk_window_get_resizable(window_.get()) != FALSE;
}

Result<bool> GtkHostWindow::is_closable() {
    ALIVE_OR_RETURN();
    return gtk_window_get_deletable(window_.get()) != FALSE;
}

Result<bool> GtkHostWindow::is_visible() {
    ALIVE_OR_RETURN();
    return gtk_widget_get_visible(GTK_WIDGET(window_.get())) != FALSE;
}

Result<bool> GtkHostWindow::is_enabled() {
    ALIVE_OR_RETURN();
    return gtk_widget_get_sensitive(GTK_WIDGET(window_.get())) != FALSE;
}

Result<bool> GtkHostWindow::is_always_on_top() {
    ALIVE_OR_RETURN();
    // The window manager reports the state once mapped; before that the request stands.
    if (state_ & GDK_WINDOW_STATE_ABOVE) return true;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ABOVE) != 0;
}

Result<std::string> GtkHostWindow::title() {
    ALIVE_OR_RETURN();
    return to_string(gtk_window_get_title(window_.get()));
}

Result<std::optional<Monitor>> GtkHostWindow::current_monitor() {
    ALIVE_OR_RETURN();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    GdkDisplay* display = gdk_display_get_default();
    // An unrealised window, or no display, gives the primary monitor. A realised window on no
    // known monitor gives an empty result.
    if (!gdk || !display) return std::optional<Monitor>(primary_monitor());
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk);
    if (!monitor) return std::optional<Monitor>();
    return std::optional<Monitor>(describe_monitor(monitor));
}

Status GtkHostWindow::hide() {
    ALIVE_OR_RETURN();
    GtkWidget* widget = GTK_WIDGET(window_.get());
    // Hiding an already hidden window keeps the place saved earlier.
    if (!gtk_widget_get_visible(widget)) return {};
    int x = 0, y = 0;
    gtk_window_get_position(window_.get(), &x, &y);
    // Saved so that `show` can move the window back and `outer_position` can report it while
    // hidden.
    hidden_at_ = {x, y};
    gtk_widget_hide(widget);
    return {};
}

Status GtkHostWindow::show() {
    ALIVE_OR_RETURN();
    // Before `open`, this only records the request, so `open` will show even a window made
    // invisible.
    if (!opened_) {
        show_asked_ = true;
        return {};
    }
    // The saved place is restored before presenting; any pending centring is then dropped, as in
    // `open`.
    if (hidden_at_) {
        gtk_window_move(window_.get(), hidden_at_->first, hidden_at_->second);
        hidden_at_.reset();
    }
    gtk_window_present(window_.get());
    if (centre_pending_) {
        gtk_window_set_position(window_.get(), GTK_WIN_POS_NONE);
        centre_pending_ = false;
    }
    return {};
}

Status GtkHostWindow::focus() {
    ALIVE_OR_RETURN();
    if (!opened_) {
        // Focus applies to a window that is shown; `open` shows it first when asked to.
        focus_asked_ = show_asked_;
        return {};
    }
    // After opening, a hidden or minimised window is left as it is and still reports success.
    bool visible = gtk_widget_get_visible(GTK_WIDGET(window_.get()));
    if (visible && !(state_ & GDK_WINDOW_STATE_ICONIFIED)) gtk_window_present(window_.get());
    return {};
}

Status GtkHostWindow::maximize() {
    ALIVE_OR_RETURN();
    gtk_window_maximize(window_.get());
    return {};
}

Status GtkHostWindow::unmaximize() {
    ALIVE_OR_RETURN();
    gtk_window_unmaximize(window_.get());
    return {};
}

Status GtkHostWindow::set_decorations(bool decorated) {
    ALIVE_OR_RETURN();
    gtk_window_set_decorated(window_.get(), decorated);
    return {};
}

Status GtkHostWindow::set_fullscreen(bool fullscreen) {
    ALIVE_OR_RETURN();
    if (fullscreen)
        gtk_window_fullscreen(window_.get());
    else
        gtk_window_unfullscreen(window_.get());
    return {};
}

Status GtkHostWindow::set_position(PhysicalPosition position) {
    ALIVE_OR_RETURN();
    // Pixels become points. For example, (1600, 900) at scale 2 moves the window to (800, 450).
    int x = to_points(position.x, scale()), y = to_points(position.y, scale());
    // A hidden window gets its saved place replaced, so the next `show` goes to the new place.
    if (hidden_at_) hidden_at_ = {x, y};
    gtk_window_move(window_.get(), x, y);
    // Both the flag and GTK's position rule are reset, so no later show centres the window again.
    centre_pending_ = false;
    gtk_window_set_position(window_.get(), GTK_WIN_POS_NONE);
    return {};
}

Status GtkHostWindow::set_size(PhysicalSize size) {
    ALIVE_OR_RETURN();
    // Each side is at least 1 point. For example, 1 pixel at scale 2 is 0.5, which rounds to 1,
    // and 0 pixels is raised to 1.
    int width = std::max(1, to_points(static_cast<int>(size.width), scale()));
    int height = std::max(1, to_points(static_cast<int>(size.height), scale()));
    gtk_window_resize(window_.get(), width, height);
    return {};
}

// Fails only when the window has no GDK window or there is no pointer device.
Status GtkHostWindow::start_dragging() {
    ALIVE_OR_RETURN();
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()));
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!gdk || !pointer) return Error{"the window is not shown"};
    GdkModifierType mask = GdkModifierType(0);
    gdk_device_get_state(pointer, gdk, nullptr, &mask);
    // The first held button among 1, 2 and 3, in that order, starts the move at the pointer's
    // screen position.
    int button = (mask & GDK_BUTTON1_MASK)   ? 1
                 : (mask & GDK_BUTTON2_MASK) ? 2
                 : (mask & GDK_BUTTON3_MASK) ? 3
                                             : 0;
    // A move that no held button ends would leave the pointer grabbed: without one, nothing
    // is dragged, and that is no failure.
    if (button == 0) return {};
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window_.get(), button, x, y, gtk_get_current_event_time());
    return {};
}

#undef ALIVE_OR_RETURN

void GtkHostWindow::request_close() {
    // The same road as the window manager's close button: a delete event.
    if (!destroyed_) gtk_window_close(window_.get());
}

// This and the calls after it return nothing: on a destroyed window they silently do nothing.
void GtkHostWindow::minimize() {
    if (!destroyed_) gtk_window_iconify(window_.get());
}

void GtkHostWindow::toggle_maximized() {
    if (destroyed_) return;
    if (gtk_window_is_maximized(window_.get()))
        gtk_window_unmaximize(window_.get());
    else
        gtk_window_maximize(window_.get());
}

void GtkHostWindow::toggle_fullscreen() {
    // Asks for the opposite of the last fullscreen state reported by a window-state event.
    if (!destroyed_) (void)set_fullscreen(!(state_ & GDK_WINDOW_STATE_FULLSCREEN));
}

void GtkHostWindow::theme_changed() {
    if (destroyed_) return;
    WindowEvent event{WindowEventKind::ThemeChanged};
    event.theme = current_theme();
    emit(event);
}

gboolean GtkHostWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
    // Holds a reference while the event is handled, in case the core drops its own. TRUE stops the
    // close when a listener prevented it.
    auto keep = static_cast<GtkHostWindow*>(self)->shared_from_this();
    WindowEvent event{WindowEventKind::CloseRequested};
    keep->emit(event);
    return event.close_prevented() ? TRUE : FALSE;
}

void GtkHostWindow::on_destroy(GtkWidget*, gpointer self) {
    // The core lets go of the window on Destroyed; it must outlive this handler.
    auto keep = static_cast<GtkHostWindow*>(self)->shared_from_this();
    // Set first, so every method run by the core while handling Destroyed refuses the window, and
    // the destructor does not destroy it again.
    keep->destroyed_ = true;
    keep->backend_.forget_window(keep.get());
    WindowEvent event{WindowEventKind::Destroyed};
    keep->emit(event);
}

// Sends events only on change, so a configure event that repeats the last size and place sends
// nothing. The outer place comes from `window_frame`, or stays (0, 0) before the window is
// realised.
void GtkHostWindow::report_geometry(PhysicalSize inner) {
    PhysicalPosition outer{};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_.get()))) {
        GdkRectangle frame = window_frame(gdk);
        outer = PhysicalPosition{frame.x, frame.y};
    }
    if (last_inner_ != inner) {
        last_inner_ = inner;
        WindowEvent event{WindowEventKind::Resized};
        event.size = inner;
        emit(event);
    }
    if (last_outer_ != outer) {
        last_outer_ = outer;
        WindowEvent event{WindowEventKind::Moved};
        event.position = outer;
        emit(event);
    }
}

gboolean GtkHostWindow::on_configure_event(GtkWidget*, GdkEventConfigure* configure,
                                           gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    // Before X maps the window, its configure events tell of a window the window manager has
    // not placed yet (at the root's origin, or in a frame still being built); while it is
    // minimised, of a frame that is not on show.
    if (!window->viewable_ || (window->state_ & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    // A configure event while viewable and not minimised gives the manager's real placement, so
    // the wait after un-minimising ends here.
    window->leaving_iconic_ = false;
    auto scale = static_cast<uint32_t>(window->scale());
    window->report_geometry(PhysicalSize{static_cast<uint32_t>(configure->width) * scale,
                                         static_cast<uint32_t>(configure->height) * scale});
    return FALSE;
}

gboolean GtkHostWindow::on_map_event(GtkWidget* widget, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    window->viewable_ = true;
    // Mapped again after being minimised, the frame may still be where the window manager kept
    // it meanwhile (openbox: below the screen); the manager's configure event that follows
    // tells the real place.
    if (window->leaving_iconic_ || (window->state_ & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    GdkWindow* gdk = gtk_widget_get_window(widget);
    auto scale = static_cast<uint32_t>(window->scale());
    // Reports the drawing window's size in points times the scale. For example, 800x600 at scale 2
    // is reported as 1600x1200.
    window->report_geometry(
        PhysicalSize{static_cast<uint32_t>(gdk_window_get_width(gdk)) * scale,
                     static_cast<uint32_t>(gdk_window_get_height(gdk)) * scale});
    return FALSE;
}

gboolean GtkHostWindow::on_unmap_event(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    // After unmapping, configure events are ignored until the next map.
    window->viewable_ = false;
    window->leaving_iconic_ = false;
    return FALSE;
}

gboolean GtkHostWindow::on_window_state_event(GtkWidget*, GdkEventWindowState* event,
                                              gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    // Leaving the minimised state sets the flag that makes `on_map_event` wait for the next
    // configure event.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
        !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
        window->leaving_iconic_ = true;
    window->state_ = event->new_window_state;
    return FALSE;
}

void GtkHostWindow::on_realize(GtkWidget* widget, gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    // Realize is when the GDK window first exists, so the functions can be set here. For example,
    // a window that is only not maximizable gets GDK_FUNC_ALL with GDK_FUNC_MAXIMIZE, which is
    // every function but maximise.
    if (window->maximizable_ && window->minimizable_) return;
    // With GDK_FUNC_ALL set, the other bits name the functions taken away.
    int functions = GDK_FUNC_ALL;
    if (!window->maximizable_) functions |= GDK_FUNC_MAXIMIZE;
    if (!window->minimizable_) functions |= GDK_FUNC_MINIMIZE;
    gdk_window_set_functions(gtk_widget_get_window(widget), GdkWMFunction(functions));
}

void GtkHostWindow::on_notify_is_active(GObject*, GParamSpec*, gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    // Sent on every change of the active property, for losing focus as well as gaining it.
    WindowEvent event{WindowEventKind::Focused};
    event.focused = gtk_window_is_active(window->window_.get());
    window->emit(event);
}

void GtkHostWindow::on_first_load_changed(WebKitWebView* view, WebKitLoadEvent event,
                                          gpointer self) {
    // A first load that fails finishes without committing.
    if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) return;
    auto* window = static_cast<GtkHostWindow*>(self);
    // Disconnecting here makes this run once; the destructor's later disconnect then finds
    // nothing.
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_load_changed),
                                         self);
    if (!window->destroyed_)
        gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window->window_.get()),
                                                TRUE);
}

void GtkHostWindow::on_notify_scale_factor(GObject*, GParamSpec*, gpointer self) {
    auto* window = static_cast<GtkHostWindow*>(self);
    WindowEvent event{WindowEventKind::ScaleFactorChanged};
    // Carries the new scale. The size is attached only when `inner_size` succeeds, so it is left
    // unset for a destroyed window.
    event.scale_factor = window->scale();
    if (auto size = window->inner_size()) event.size = *size;
    window->emit(event);
}

}  // namespace orvane::host::gtk
