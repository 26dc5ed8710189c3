#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/geometry.hpp"
#include "host/menu.hpp"
#include "host/notifier.hpp"
#include "host/scheme.hpp"
#include "host/webview.hpp"
#include "host/window.hpp"
#include "host/window_attributes.hpp"

namespace orvane::host {

struct WebviewWindow {
    std::shared_ptr<Window> window;
    std::shared_ptr<Webview> webview;
};

// What a backend reports to the application core, always on the main thread.
class BackendEvents {
  public:
    virtual ~BackendEvents() = default;
    virtual void on_ready() = 0;
    virtual void on_reopen(bool has_visible_windows) = 0;
    // A CloseRequested event comes back with its reply slot filled in.
    virtual void on_window_event(Window& window, WindowEvent& event) = 0;
    virtual void on_menu_event(const std::string& id) = 0;
    // Quit from the menu, a signal or the session: the application's exit path.
    virtual void on_quit_requested() = 0;
    virtual void on_scheme_request(Webview& webview, const std::string& scheme,
                                   SchemeRequest request,
                                   std::shared_ptr<SchemeResponder> responder) = 0;
    virtual void on_script_message(Webview& webview, const std::string& handler,
                                   std::string message) = 0;
    virtual bool on_navigation(Webview& webview, const std::string& url) = 0;
    virtual void on_page_load(Webview& webview, PageLoadEvent event) = 0;
};

// The platform: event loop, windows and web views, monitors, menus and notifications.
class Backend {
  public:
    virtual ~Backend() = default;

    // Runs the event loop on the calling thread, which becomes the main thread, until quit.
    // Returns the exit status. A backend may return earlier (the headless one, when asked to).
    virtual int run(BackendEvents& events) = 0;
    // Ends the event loop with a status. Main thread.
    virtual void quit(int status) = 0;
    // Queues work for the main thread, in order; false once the loop has ended.
    virtual bool post(std::function<void()> work) = 0;
    virtual bool is_main_thread() const = 0;

    // Registers the URL schemes and the script message handler every web view gets. The
    // handler lives in the script world `message_world` (the page's own when empty): only
    // scripts of that world can post to it.
    virtual void register_schemes(std::vector<std::string> schemes, std::string message_handler,
                                  std::string message_world = {}) = 0;
    // Makes the window and its web view; the web view starts loading the attributes' address
    // only at `start_loading`, which the core calls once its creation hooks have run, so that
    // what they set up (a restored size and place, say) is in place before the engine starts.
    virtual Result<WebviewWindow> create_window(const WindowAttributes& attributes) = 0;
    virtual void start_loading(Webview& /*webview*/) {}

    virtual std::vector<Monitor> available_monitors() = 0;
    virtual std::optional<Monitor> primary_monitor() = 0;
    virtual std::optional<Monitor> monitor_from_point(double x, double y) = 0;
    virtual Result<CursorPosition> cursor_position() = 0;

    virtual Status set_menu_bar(const MenuBar& menu) = 0;
    // Shows a menu as a context menu over a window, at a point (logical, window coordinates)
    // or at the cursor.
    virtual Status popup_menu(const MenuNode& menu, Window& window,
                              std::optional<std::pair<double, double>> at) = 0;
    virtual Notifier& notifier() = 0;
    // The name under which the desktop shows the running application, if it has one.
    virtual std::optional<std::string> running_application_name() = 0;
    // Gives up the single-instance claim, so a program started now becomes the instance. Only
    // while the event loop runs, which holds the claim; afterwards it does nothing.
    virtual void release_single_instance() = 0;
};

}  // namespace orvane::host
