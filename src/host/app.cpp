/*
 * Sits between a Backend and the services: the backend reports through the private BackendEvents
 * overrides, and App turns these into RunEvents dispatched to each service and then to the run
 * callback. create_window runs the page-script, listener and service hooks before loading starts.
 * It tracks each window in windows_ until it is destroyed or the app exits. Mutexes guard
 * services, state and windows; the wiring setters and handler maps use no lock. Exit goes through
 * exit_with, where the exit-requested event can cancel it before the exit event, window clearing
 * and backend quit.
 */
#include "host/app.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace orvane::host {

ShellHandle App::create(std::unique_ptr<Backend> backend) {
    // Uses new because the constructor is private; the shared handle is what shared_from_this
    // relies on later.
    return ShellHandle(new App(std::move(backend)));
}

App::App(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

App::~App() = default;

void App::add_service(std::shared_ptr<Service> service) {
    std::lock_guard lock(services_mutex_);
    // The old service of that name is removed and the new one appended, so a replacement also
    // moves to the end of dispatch order.
    std::erase_if(services_, [&](const auto& s) { return s->name() == service->name(); });
    services_.push_back(std::move(service));
}

std::shared_ptr<Service> App::service(std::string_view name) const {
    std::lock_guard lock(services_mutex_);
    for (const auto& s : services_) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Service>> App::services() const {
    std::lock_guard lock(services_mutex_);
    // Returns a copy so callers iterate without the lock; a service added during a dispatch is not
    // seen by that dispatch.
    return services_;
}

void App::set_configured_windows(std::vector<WindowAttributes> windows) {
    // Read only by on_ready, so windows set after the loop is ready are never created.
    configured_windows_ = std::move(windows);
}

void App::set_startup_hook(StartupHook hook) {
    startup_hook_ = std::move(hook);
}

void App::add_window_listener(Window::Listener listener) {
    window_listeners_.push_back(std::move(listener));
}

void App::set_page_script_provider(PageScriptProvider provider) {
    page_scripts_ = std::move(provider);
}

void App::set_scheme_handler(const std::string& scheme, SchemeHandler handler) {
    scheme_handlers_[scheme] = std::move(handler);
}

void App::set_message_handler(const std::string& name, MessageHandler handler) {
    message_handlers_[name] = std::move(handler);
}

Result<WebviewWindow> App::create_window(WindowAttributes attributes) {
    // Provider scripts are inserted in front: provider [a, b] with own [c] gives [a, b, c].
    if (page_scripts_) {
        auto scripts = page_scripts_(attributes);
        attributes.scripts.insert(attributes.scripts.begin(), scripts.begin(), scripts.end());
    }
    auto created = backend_->create_window(attributes);
    // On failure nothing is recorded and no hook runs.
    if (!created) return created;
    WebviewWindow pair = *created;
    {
        std::lock_guard lock(windows_mutex_);
        // Recorded before the hooks so a service's lookup from on_window_created already finds the
        // window.
        windows_.push_back(pair);
    }
    for (const auto& listener : window_listeners_)
        pair.window->add_listener(listener);
    for (const auto& s : services())
        s->on_window_created(*this, *pair.window);
    for (const auto& s : services())
        s->on_webview_created(*this, *pair.webview);
    // Last, so everything the hooks set up is in place before the page loads.
    backend_->start_loading(*pair.webview);
    return pair;
}

std::optional<WebviewWindow> App::find_webview_window(const std::string& label) const {
    std::lock_guard lock(windows_mutex_);
    for (const auto& pair : windows_) {
        // Every web view of the window bears the window's own label: one web view per window.
        if (pair.window->label() == label && pair.webview->label() == label) return pair;
    }
    return std::nullopt;
}

std::vector<WebviewWindow> App::webview_windows() const {
    std::lock_guard lock(windows_mutex_);
    return windows_;
}

std::shared_ptr<Webview> App::webview(const std::string& label) const {
    std::lock_guard lock(windows_mutex_);
    for (const auto& pair : windows_) {
        // First match on the web view's label alone, whatever its window is called.
        if (pair.webview->label() == label) return pair.webview;
    }
    return nullptr;
}

bool App::post(std::function<void()> work) {
    if (loop_ended_) return false;
    // On the main thread the work runs inline and finishes before post returns, ahead of anything
    // already queued.
    if (is_main_thread()) {
        work();
        return true;
    }
    return backend_->post(std::move(work));
}

int App::run(RunCallback callback) {
    run_callback_ = std::move(callback);
    return backend_->run(*this);
}

bool App::request_exit(int code) {
    if (loop_ended_) return false;
    // Always queued, even from the main thread; the captured handle keeps App alive until the work
    // runs.
    auto self = shared_from_this();
    return backend_->post([self, code] { self->exit_with(code); });
}

void App::exit_with(int code) {
    // exiting_ is set only once the request passes, so a prevented exit can be asked for again,
    // while a request made during the Exit event is ignored.
    if (exiting_) return;
    RunEvent requested{RunEventKind::ExitRequested};
    requested.exit_code = code;
    dispatch_run_event(requested);
    if (requested.exit_prevented()) return;
    exiting_ = true;
    RunEvent exit{RunEventKind::Exit};
    exit.exit_code = code;
    dispatch_run_event(exit);
    // Set after the Exit event, so its handlers can still post work.
    loop_ended_ = true;
    {
        std::lock_guard lock(windows_mutex_);
        windows_.clear();
    }
    // The relaunched program must become the instance, not hand over to this one: the claim
    // goes while the loop still holds it.
    if (restart_requested_) backend_->release_single_instance();
    backend_->quit(code);
}

void App::dispatch_run_event(RunEvent& event) {
    for (const auto& s : services())
        s->on_run_event(*this, event);
    // Services see the event first, then the callback, which sees any changes they made.
    if (run_callback_) run_callback_(shared_from_this(), event);
}

void App::fail_setup(const std::string& message) {
    std::cerr << "Failed to setup app: " << message << std::endl;
    // Marked ended before quitting so post and request_exit refuse from now on; no exit events are
    // dispatched.
    loop_ended_ = true;
    backend_->quit(101);
}

void App::on_ready() {
    for (const auto& attributes : configured_windows_) {
        auto created = create_window(attributes);
        // The first failing window stops setup, so later windows, the hook and Ready never happen.
        if (!created) return fail_setup(created.error().message);
    }
    // The hook is taken out when it is called, so it can never run twice.
    if (auto hook = std::exchange(startup_hook_, nullptr)) {
        auto status = hook(shared_from_this());
        if (!status) return fail_setup(status.error().message);
    }
    RunEvent ready{RunEventKind::Ready};
    dispatch_run_event(ready);
}

void App::on_reopen(bool has_visible_windows) {
    RunEvent reopen{RunEventKind::Reopen};
    reopen.has_visible_windows = has_visible_windows;
    dispatch_run_event(reopen);
}

void App::on_window_event(Window& window, WindowEvent& event) {
    window.notify_listeners(event);
    RunEvent run_event{RunEventKind::WindowEvent};
    run_event.label = window.label();
    run_event.window_event = event;
    dispatch_run_event(run_event);
    // run_event holds a copy of the event, so a close prevented by a service or the callback is
    // copied back to the backend's event.
    if (run_event.window_event->close_prevented()) event.prevent_close();
    if (event.kind == WindowEventKind::Destroyed) {
        std::lock_guard lock(windows_mutex_);
        // Windows are removed only on Destroyed, matched by object address.
        std::erase_if(windows_,
                      [&](const WebviewWindow& pair) { return pair.window.get() == &window; });
    }
}

void App::on_menu_event(const std::string& id) {
    RunEvent menu{RunEventKind::MenuEvent};
    menu.menu_id = id;
    dispatch_run_event(menu);
}

void App::on_quit_requested() {
    // Quit from the platform runs exit_with at once with code 0 instead of queuing it.
    exit_with(0);
}

void App::on_scheme_request(Webview& webview, const std::string& scheme, SchemeRequest request,
                            std::shared_ptr<SchemeResponder> responder) {
    auto it = scheme_handlers_.find(scheme);
    if (it == scheme_handlers_.end()) {
        // A scheme with no handler gets a plain-text 404.
        responder->respond({404, {{"Content-Type", "text/plain"}}, "unknown scheme"});
        return;
    }
    it->second(*this, webview, std::move(request), std::move(responder));
}

void App::on_script_message(Webview& webview, const std::string& handler, std::string message) {
    auto it = message_handlers_.find(handler);
    // A message for an unregistered handler is dropped.
    if (it != message_handlers_.end()) it->second(*this, webview, std::move(message));
}

bool App::on_navigation(Webview& webview, const std::string& url) {
    bool allowed = true;
    for (const auto& s : services())
        allowed = s->on_navigation(*this, webview, url) && allowed;
    return allowed;
}

void App::on_page_load(Webview& webview, PageLoadEvent event) {
    for (const auto& s : services())
        s->on_page_load(*this, webview, event);
}

}  // namespace orvane::host
