#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "host/gobject_ref.hpp"
#include "host/gtk/gtk_webview.hpp"
#include "host/window.hpp"
#include "host/window_attributes.hpp"

namespace orvane::host::gtk {

class GtkBackend;

// The light or dark appearance that GtkSettings asks for.
Theme current_theme();

// A GtkApplicationWindow filled by one web view. Geometry is physical: GTK's logical
// points times the window's scale factor.
class GtkHostWindow : public Window, public std::enable_shared_from_this<GtkHostWindow> {
  public:
    GtkHostWindow(GtkBackend& backend, const WindowAttributes& attributes,
                  std::shared_ptr<GtkHostWebview> webview);
    ~GtkHostWindow() override;
    GtkHostWindow(const GtkHostWindow&) = delete;
    GtkHostWindow& operator=(const GtkHostWindow&) = delete;

    // Shows the window as its attributes (or the creation hooks, through show and focus) ask,
    // once the core's creation hooks have run and the load has started; later calls do nothing.
    void open();

    const std::string& label() const override { return label_; }
    Result<double> scale_factor() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalPosition> outer_position() override;
    Result<PhysicalSize> inner_size() override;
    Result<PhysicalSize> outer_size() override;
    Result<PhysicalSize> min_inner_size() override;
    Result<bool> is_fullscreen() override;
    Result<bool> is_minimized() override;
    Result<bool> is_maximized() override;
    Result<bool> is_focused() override;
    Result<bool> is_decorated() override;
    Result<bool> is_resizable() override;
    Result<bool> is_maximizable() override { return maximizable_; }
    Result<bool> is_minimizable() override { return minimizable_; }
    Result<bool> is_closable() override;
    Result<bool> is_visible() override;
    Result<bool> is_enabled() override;
    Result<bool> is_always_on_top() override;
    Result<std::string> title() override;
    Result<Theme> theme() override { return current_theme(); }
    Result<std::optional<Monitor>> current_monitor() override;

    Status hide() override;
    Status show() override;
    Status focus() override;
    Status maximize() override;
    Status unmaximize() override;
    Status set_decorations(bool decorated) override;
    Status set_fullscreen(bool fullscreen) override;
    Status set_position(PhysicalPosition outer_position) override;
    Status set_size(PhysicalSize inner_size) override;
    Status start_dragging() override;

    // For the menu bar's window items.
    void request_close();
    void minimize();
    void toggle_maximized();
    void toggle_fullscreen();
    GtkWindow* widget() const { return window_.get(); }
    GtkHostWebview& webview() const { return *webview_; }
    bool destroyed() const { return destroyed_; }
    void theme_changed();

  private:
    static gboolean on_delete_event(GtkWidget* widget, GdkEvent* event, gpointer self);
    static void on_destroy(GtkWidget* widget, gpointer self);
    static gboolean on_configure_event(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean on_map_event(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_unmap_event(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean on_window_state_event(GtkWidget* widget, GdkEventWindowState* event,
                                          gpointer self);
    static void on_realize(GtkWidget* widget, gpointer self);
    static void on_notify_is_active(GObject* window, GParamSpec* spec, gpointer self);
    static void on_notify_scale_factor(GObject* window, GParamSpec* spec, gpointer self);
    static void on_first_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    void emit(WindowEvent& event);
    // Reports a Resized and a Moved event for what changed since the last report.
    void report_geometry(PhysicalSize inner);
    int scale() const;
    Status check_alive() const;

    GtkBackend& backend_;
    std::string label_;
    std::shared_ptr<GtkHostWebview> webview_;
    GRef<GtkWindow> window_;
    bool destroyed_ = false;
    bool maximizable_ = true;
    bool minimizable_ = true;
    bool centre_pending_ = false;
    // Before `open`, showing and focusing are only asked for: the window is realised after the
    // load has started.
    bool opened_ = false;
    bool show_asked_ = false;
    bool focus_asked_ = false;
    // Logical points, as the attributes give them.
    double min_width_ = 0;
    double min_height_ = 0;
    // What the attributes ask of `open`.
    bool visible_at_open_ = true;
    bool focus_at_open_ = true;
    GdkWindowState state_ = GdkWindowState(0);
    // Mapped as X sees it, not as GTK has asked for.
    bool viewable_ = false;
    // No longer minimised, and not yet placed again by the window manager.
    bool leaving_iconic_ = false;
    std::optional<PhysicalSize> last_inner_;
    std::optional<PhysicalPosition> last_outer_;
    // Where a hidden window goes back to: the window manager would place it anew.
    std::optional<std::pair<int, int>> hidden_at_;
};

}  // namespace orvane::host::gtk
