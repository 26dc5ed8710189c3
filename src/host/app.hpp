#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "base/result.hpp"
#include "host/backend.hpp"
#include "host/runtime.hpp"
#include "host/service.hpp"

namespace orvane::host {

class App;

// The shared handle to the running application.
using ShellHandle = std::shared_ptr<App>;
using StartupHook = std::function<Status(const ShellHandle&)>;
using RunCallback = std::function<void(const ShellHandle&, RunEvent&)>;
using SchemeHandler =
    std::function<void(App&, Webview&, SchemeRequest, std::shared_ptr<SchemeResponder>)>;
using MessageHandler = std::function<void(App&, Webview&, std::string)>;
// The page scripts a new window's web view gets, in injection order, before its own.
using PageScriptProvider = std::function<std::vector<PageScript>(const WindowAttributes&)>;

inline constexpr const char* kSendFailed = "failed to send message to the event loop";

// The application core: service store, state registry, windows, run events and the exit
// path, over a backend. Backend-independent.
class App : public std::enable_shared_from_this<App>, private BackendEvents {
  public:
    static ShellHandle create(std::unique_ptr<Backend> backend);
    ~App() override;

    // Service store: adding a service removes one of the same name and appends the new one.
    void add_service(std::shared_ptr<Service> service);
    std::shared_ptr<Service> service(std::string_view name) const;
    std::vector<std::shared_ptr<Service>> services() const;

    // Typed state shared between services and hooks.
    template <class T>
    void manage(std::shared_ptr<T> state) {
        std::lock_guard lock(state_mutex_);
        // Stored without const; `state<T>()` hands it back as the T it was given as.
        states_[std::type_index(typeid(T))] =
            std::const_pointer_cast<std::remove_const_t<T>>(std::move(state));
    }
    template <class T>
    std::shared_ptr<T> state() const {
        std::lock_guard lock(state_mutex_);
        auto it = states_.find(std::type_index(typeid(T)));
        return it == states_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // Wiring, before run.
    void set_configured_windows(std::vector<WindowAttributes> windows);
    void set_startup_hook(StartupHook hook);
    void add_window_listener(Window::Listener listener);
    void set_page_script_provider(PageScriptProvider provider);
    void set_scheme_handler(const std::string& scheme, SchemeHandler handler);
    void set_message_handler(const std::string& name, MessageHandler handler);

    // Windows and web views. Main thread.
    Result<WebviewWindow> create_window(WindowAttributes attributes);
    // The window of that label and its web view, when the window is made of that one web view.
    std::optional<WebviewWindow> find_webview_window(const std::string& label) const;
    std::vector<WebviewWindow> webview_windows() const;
    std::shared_ptr<Webview> webview(const std::string& label) const;

    // Threads. `post` runs the work at once on the main thread and queues it, in order, from
    // other threads; it fails once the event loop has ended.
    bool is_main_thread() const { return backend_->is_main_thread(); }
    bool post(std::function<void()> work);
    template <class F>
    auto run_on_main(F&& work) -> Result<std::invoke_result_t<F>>;
    Runtime& runtime() { return runtime_; }
    Backend& backend() { return *backend_; }

    // Runs the event loop with the run callback; returns the exit status.
    int run(RunCallback callback);
    // Asks the event loop to exit with a code, through the exit-requested and exit events.
    bool request_exit(int code);
    // The command-line arguments the process was started with, recorded once at start.
    void set_launch_arguments(std::vector<std::string> arguments) {
        launch_arguments_ = std::move(arguments);
    }
    const std::vector<std::string>& launch_arguments() const { return launch_arguments_; }
    void set_restart_requested() { restart_requested_ = true; }
    bool restart_requested() const { return restart_requested_; }
    bool loop_ended() const { return loop_ended_; }

    void dispatch_run_event(RunEvent& event);

  private:
    explicit App(std::unique_ptr<Backend> backend);

    void on_ready() override;
    void on_reopen(bool has_visible_windows) override;
    void on_window_event(Window& window, WindowEvent& event) override;
    void on_menu_event(const std::string& id) override;
    void on_quit_requested() override;
    void on_scheme_request(Webview& webview, const std::string& scheme, SchemeRequest request,
                           std::shared_ptr<SchemeResponder> responder) override;
    void on_script_message(Webview& webview, const std::string& handler,
                           std::string message) override;
    bool on_navigation(Webview& webview, const std::string& url) override;
    void on_page_load(Webview& webview, PageLoadEvent event) override;

    void exit_with(int code);
    void fail_setup(const std::string& message);

    std::unique_ptr<Backend> backend_;
    Runtime runtime_;

    mutable std::mutex services_mutex_;
    std::vector<std::shared_ptr<Service>> services_;

    mutable std::mutex state_mutex_;
    std::map<std::type_index, std::shared_ptr<void>> states_;

    std::vector<WindowAttributes> configured_windows_;
    StartupHook startup_hook_;
    std::vector<Window::Listener> window_listeners_;
    PageScriptProvider page_scripts_;
    std::map<std::string, SchemeHandler> scheme_handlers_;
    std::map<std::string, MessageHandler> message_handlers_;
    RunCallback run_callback_;

    mutable std::mutex windows_mutex_;
    std::vector<WebviewWindow> windows_;

    std::vector<std::string> launch_arguments_;
    std::atomic<bool> restart_requested_{false};
    std::atomic<bool> loop_ended_{false};
    bool exiting_ = false;
};

template <class F>
auto App::run_on_main(F&& work) -> Result<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    if (is_main_thread()) {
        if constexpr (std::is_void_v<R>) {
            work();
            return {};
        } else {
            return work();
        }
    }
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    bool sent = backend_->post([promise, work = std::forward<F>(work)]() mutable {
        if constexpr (std::is_void_v<R>) {
            work();
            promise->set_value();
        } else {
            promise->set_value(work());
        }
    });
    if (!sent) return Error{kSendFailed};
    // A loop that ends before it runs the work drops the promise: that is a send failure too.
    try {
        if constexpr (std::is_void_v<R>) {
            future.get();
            return {};
        } else {
            return future.get();
        }
    } catch (const std::future_error&) {
        return Error{kSendFailed};
    }
}

}  // namespace orvane::host
