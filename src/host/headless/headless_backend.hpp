#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/backend.hpp"

namespace orvane::host::headless {

class HeadlessWebview;

// A window without a display: its state is plain data that tests can read and set. Operations
// named in `failing` fail with "<name> failed".
class HeadlessWindow : public Window {
  public:
    HeadlessWindow(const WindowAttributes& attributes, double scale_factor);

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
    Result<bool> is_maximizable() override;
    Result<bool> is_minimizable() override;
    Result<bool> is_closable() override;
    Result<bool> is_visible() override;
    Result<bool> is_enabled() override;
    Result<bool> is_always_on_top() override;
    Result<std::string> title() override;
    Result<Theme> theme() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Status hide() override;
    Status show() override;
    Status focus() override;
    Status maximize() override;
    Status unmaximize() override;
    Status set_decorations(bool decorated) override;
    Status set_fullscreen(bool fullscreen) override;
    Status set_position(PhysicalPosition position) override;
    Status set_size(PhysicalSize size) override;
    Status start_dragging() override;

    // The window's state, for tests to read and change.
    struct State {
        PhysicalSize inner_size;
        PhysicalSize min_inner_size;
        PhysicalPosition outer_position;
        uint32_t frame_width = 0;   // outer size minus inner size, each direction
        uint32_t title_height = 0;  // outer height minus inner height
        bool fullscreen = false, minimized = false, maximized = false, focused = false;
        bool decorated = true, resizable = true, maximizable = true, minimizable = true;
        bool closable = true, visible = true, enabled = true, always_on_top = false;
        std::string title;
        Theme theme = Theme::Light;
        std::optional<Monitor> monitor;
        int drags = 0;
        int activations = 0;  // times focus() activated the application
    };
    State state;
    std::set<std::string> failing;
    // Whether show() restores a minimised window, as a window manager's present does.
    bool show_unminimizes = true;
    // Every operation that changed the window, in order ("set_size 100x50", "show", ...).
    std::vector<std::string> operations;

    // Lets the backend deliver this window's events to the application core.
    void emit(WindowEvent& event) { notify_listeners(event); }

  private:
    Status check(const char* operation);
    std::string label_;
    double scale_;
};

class HeadlessWebview : public Webview {
  public:
    HeadlessWebview(std::string label, std::string window_label, std::string url,
                    std::vector<PageScript> scripts);

    const std::string& label() const override { return label_; }
    const std::string& window_label() const override { return window_label_; }
    std::string url() override { return url_; }
    uint64_t document() const override { return document_; }
    Status evaluate_script(const std::string& script) override;
    Result<PhysicalPosition> position() override { return PhysicalPosition{0, 0}; }
    Result<PhysicalSize> size() override { return size_; }

    std::string url_;
    PhysicalSize size_;
    std::vector<PageScript> scripts;     // injected at document start, in order
    std::vector<std::string> evaluated;  // every script evaluated, in order
    bool loading = false;                // the core has started its first load
    std::atomic<uint64_t> document_{0};

  private:
    std::string label_;
    std::string window_label_;
};

class RecordingNotifier : public Notifier {
  public:
    // Asks for the capabilities (counted), builds the call, waits for `hold`, records the call.
    Status notify(const MakeNotifyCall& make) override;
    std::vector<NotifyCall> calls() const;
    // How often the capabilities were asked for.
    int capability_queries() const;
    std::optional<std::string> fail_with;
    // When set, every delivery waits for it before it is recorded, as a slow server would.
    std::shared_future<void> hold;
    // What the server announces; absent: not known. Set it before the first notification.
    Capabilities announced = std::vector<std::string>{"body", "body-markup"};

  private:
    mutable std::mutex mutex_;
    std::vector<NotifyCall> calls_;
    int capability_queries_ = 0;
};

struct HeadlessOptions {
    // Run returns right after the ready event instead of looping, so a test can drive the
    // application step by step on its own thread.
    bool return_after_ready = true;
    double scale_factor = 1;
    std::vector<Monitor> monitors{
        Monitor{"Headless-1", {1920, 1080}, {0, 0}, {1920, 1050}, {0, 0}, 1}};
    CursorPosition cursor{100, 100};
    // Makes installing a menu bar fail with this message.
    std::optional<std::string> menu_bar_failure;
    // Makes creating a window fail with this message.
    std::optional<std::string> window_failure;
};

// An in-process backend: no display, everything observable and scriptable from tests.
class HeadlessBackend : public Backend {
  public:
    explicit HeadlessBackend(HeadlessOptions options = {});

    int run(BackendEvents& events) override;
    void quit(int status) override;
    bool post(std::function<void()> work) override;
    bool is_main_thread() const override;
    void register_schemes(std::vector<std::string> schemes, std::string message_handler,
                          std::string message_world) override;
    Result<WebviewWindow> create_window(const WindowAttributes& attributes) override;
    void start_loading(Webview& webview) override;
    std::vector<Monitor> available_monitors() override { return options_.monitors; }
    std::optional<Monitor> primary_monitor() override;
    // How often the primary monitor was asked for.
    int primary_monitor_queries = 0;
    std::optional<Monitor> monitor_from_point(double x, double y) override;
    Result<CursorPosition> cursor_position() override { return options_.cursor; }
    Status set_menu_bar(const MenuBar& menu) override;
    Status popup_menu(const MenuNode& menu, Window& window,
                      std::optional<std::pair<double, double>> at) override;
    Notifier& notifier() override { return notifier_; }
    std::optional<std::string> running_application_name() override { return application_name; }
    void release_single_instance() override { single_instance_released_ = true; }

    // Test controls. Call them on the thread that ran `run`.
    // Runs queued work until the queue is empty; returns how many items ran.
    size_t pump();
    // Waits up to `timeout` for queued work from other threads, then pumps.
    size_t pump_for(std::chrono::milliseconds timeout);
    void reopen(bool has_visible_windows = true);
    void request_close(const std::string& label);
    void resize(const std::string& label, PhysicalSize inner_size);
    void move(const std::string& label, PhysicalPosition outer_position);
    void window_event(const std::string& label, WindowEvent event);
    void menu_event(const std::string& id);
    void quit_from_menu();
    // Sends a scheme request from a web view; the response, if any, arrives in the returned
    // slot (possibly later, from another thread's reply).
    struct ResponseSlot {
        mutable std::mutex mutex;
        std::optional<SchemeResponse> response;
        bool given_up = false;  // ended without an answer
        std::optional<SchemeResponse> get() const;
    };
    std::shared_ptr<ResponseSlot> scheme_request(const std::string& webview_label,
                                                 const std::string& scheme, SchemeRequest request);
    void script_message(const std::string& webview_label, const std::string& handler,
                        std::string message);
    // A load of a new document: the navigation check, then started, committed (a new document
    // identity) and finished. The first document is committed when the core starts loading.
    void navigate(const std::string& webview_label, const std::string& url);

    HeadlessWindow* window(const std::string& label) const;
    HeadlessWebview* webview(const std::string& label) const;
    RecordingNotifier& recording_notifier() { return notifier_; }
    const std::optional<MenuBar>& menu_bar() const { return menu_bar_; }
    const std::vector<std::string>& schemes() const { return schemes_; }
    const std::string& message_handler() const { return message_handler_; }
    const std::string& message_world() const { return message_world_; }
    bool ended() const;
    std::optional<int> exit_status() const;
    bool single_instance_released() const { return single_instance_released_; }
    int popups = 0;
    // Every popup_menu call, in order.
    struct Popup {
        MenuNode menu;
        std::string window_label;
        std::optional<std::pair<double, double>> at;
    };
    std::vector<Popup> popup_calls;
    std::optional<std::string> application_name = "Orvane";

  private:
    HeadlessOptions options_;
    BackendEvents* events_ = nullptr;
    std::thread::id main_thread_;
    mutable std::mutex mutex_;
    std::condition_variable work_ready_;
    std::deque<std::function<void()>> queue_;
    bool ended_ = false;
    std::optional<int> status_;
    std::map<std::string,
             std::pair<std::shared_ptr<HeadlessWindow>, std::shared_ptr<HeadlessWebview>>>
        windows_;
    std::vector<std::string> schemes_;
    std::string message_handler_;
    std::string message_world_;
    std::optional<MenuBar> menu_bar_;
    RecordingNotifier notifier_;
    bool single_instance_released_ = false;
    uint64_t documents_ = 0;
};

}  // namespace orvane::host::headless
