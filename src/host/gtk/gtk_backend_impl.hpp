#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/gobject_ref.hpp"
#include "host/gtk/dbus_notifier.hpp"
#include "host/gtk/gtk_backend.hpp"
#include "host/gtk/main_queue.hpp"
#include "host/gtk/menu_model.hpp"
#include "host/gtk/web_context.hpp"

namespace orvane::host::gtk {

class GtkHostWindow;

// The GTK 3 / WebKitGTK backend: a unique GtkApplication, its windows and their web views.
class GtkBackend : public Backend {
  public:
    explicit GtkBackend(GtkBackendOptions options);
    ~GtkBackend() override;

    int run(BackendEvents& events) override;
    void quit(int status) override;
    bool post(std::function<void()> work) override;
    bool is_main_thread() const override { return queue_->is_main_thread(); }
    void register_schemes(std::vector<std::string> schemes, std::string message_handler,
                          std::string message_world) override;
    Result<WebviewWindow> create_window(const WindowAttributes& attributes) override;
    void start_loading(Webview& webview) override;
    std::vector<Monitor> available_monitors() override;
    std::optional<Monitor> primary_monitor() override;
    std::optional<Monitor> monitor_from_point(double x, double y) override;
    Result<CursorPosition> cursor_position() override;
    Status set_menu_bar(const MenuBar& menu) override;
    Status popup_menu(const MenuNode& menu, Window& window,
                      std::optional<std::pair<double, double>> at) override;
    Notifier& notifier() override { return notifier_; }
    std::optional<std::string> running_application_name() override;
    void release_single_instance() override;

    // For the windows, web views and menus of this backend. Main thread.
    BackendEvents* events() const { return events_; }
    GtkApplication* application() const { return application_.get(); }
    WebContext& web_context() { return *web_context_; }
    const std::shared_ptr<MainQueue>& queue() const { return queue_; }
    const std::string& message_handler() const { return message_handler_; }
    const std::string& message_world() const { return message_world_; }
    // The window that has the keyboard focus, or the one most recently focused.
    GtkHostWindow* active_window() const;
    std::vector<GtkHostWindow*> windows() const { return windows_; }
    void add_window(GtkHostWindow* window) { windows_.push_back(window); }
    void forget_window(GtkHostWindow* window);
    // A document identity that no web view of this backend has had.
    uint64_t next_document() { return ++documents_; }

  private:
    // A launch that finds the instance gone tries this often in all before it gives up.
    static constexpr int kRegisterAttempts = 5;
    static constexpr std::chrono::milliseconds kNameReleaseWait{5000};

    void make_application();
    // Registers on the session bus: as the running instance (nothing returned), or as another
    // launch of it, which hands its activation over and gives the status to end with. A
    // hand-over that finds the instance gone waits for its name and tries again, so that the
    // launch becomes the instance itself.
    std::optional<int> register_instance();
    static void on_bus_connected(GObject* source, GAsyncResult* result, gpointer);
    static void on_startup(GApplication* application, gpointer self);
    static void on_activate(GApplication* application, gpointer self);
    static void on_query_end(GtkApplication* application, gpointer self);
    static gboolean on_quit_signal(gpointer self);
    static void on_theme_notify(GObject* settings, GParamSpec* spec, gpointer self);
    bool has_visible_windows() const;

    GtkBackendOptions options_;
    std::shared_ptr<MainQueue> queue_ = MainQueue::create();
    GRef<GtkApplication> application_;
    BackendEvents* events_ = nullptr;
    bool started_ = false;
    bool ready_ = false;
    std::optional<int> status_;
    std::vector<guint> signal_sources_;

    std::vector<std::string> schemes_;
    std::string message_handler_;
    std::string message_world_;
    std::unique_ptr<WebContext> web_context_;
    std::unique_ptr<MenuModel> menu_;
    std::optional<MenuBar> pending_menu_;
    std::vector<GtkHostWindow*> windows_;
    uint64_t documents_ = 0;
    DbusNotifier notifier_;
};

}  // namespace orvane::host::gtk
