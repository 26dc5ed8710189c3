/*
 * Implements a display-less backend for tests. A mutex-guarded work queue stands in for the main
 * loop, windows and web views are kept in a map by label, and test controls raise the events the
 * core would get from a real toolkit. run either returns right after the ready event, leaving the
 * test to drive work with pump and pump_for, or blocks on posted work until quit ends it. Scheme
 * requests are answered into a shared ResponseSlot that the test reads, possibly after another
 * thread has replied.
 */
#include "host/headless/headless_backend.hpp"

namespace orvane::host::headless {

namespace {
// Only the first outcome is written to the slot; a second response, or a response after give_up,
// is dropped.
class SlotResponder : public SchemeResponder {
  public:
    explicit SlotResponder(std::shared_ptr<HeadlessBackend::ResponseSlot> slot)
        : slot_(std::move(slot)) {}
    void respond(SchemeResponse response) override {
        std::lock_guard lock(slot_->mutex);
        if (!slot_->response && !slot_->given_up) slot_->response = std::move(response);
    }
    void give_up() override {
        std::lock_guard lock(slot_->mutex);
        // A give_up after a response leaves the response in place.
        if (!slot_->response) slot_->given_up = true;
    }

  private:
    std::shared_ptr<HeadlessBackend::ResponseSlot> slot_;
};

// The bounds are half-open, so a point on the right or bottom edge belongs to the next monitor: a
// 1920-wide monitor at 0 contains x 1919.5 but not x 1920.
bool contains(const Monitor& m, double x, double y) {
    return x >= m.position.x && x < m.position.x + static_cast<double>(m.size.width) &&
           y >= m.position.y && y < m.position.y + static_cast<double>(m.size.height);
}
}  // namespace

std::optional<SchemeResponse> HeadlessBackend::ResponseSlot::get() const {
    std::lock_guard lock(mutex);
    return response;
}

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : options_(std::move(options)), main_thread_(std::this_thread::get_id()) {}

int HeadlessBackend::run(BackendEvents& events) {
    events_ = &events;
    // Set again here, since run may be called on a different thread from the constructor.
    main_thread_ = std::this_thread::get_id();
    events.on_ready();
    if (options_.return_after_ready) {
        pump();
        // Returns -1 unless quit was called during the ready event or the pumped work.
        return status_.value_or(-1);
    }
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            // Wakes for new work or for quit; quit empties the queue, so work still pending then
            // never runs.
            work_ready_.wait(lock, [&] { return ended_ || !queue_.empty(); });
            if (ended_) break;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
    return status_.value_or(0);
}

void HeadlessBackend::quit(int status) {
    // The dropped work is destroyed when `dropped` leaves scope, after the lock is released, so
    // the destructors of captured state do not run under the lock.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        // Only the first quit sets the status; later calls change nothing.
        if (ended_) return;
        ended_ = true;
        status_ = status;
        dropped.swap(queue_);
    }
    work_ready_.notify_all();
}

bool HeadlessBackend::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        // After quit, work is refused, and false tells the caller it will never run.
        if (ended_) return false;
        queue_.push_back(std::move(work));
    }
    work_ready_.notify_all();
    return true;
}

bool HeadlessBackend::is_main_thread() const {
    return std::this_thread::get_id() == main_thread_;
}

void HeadlessBackend::register_schemes(std::vector<std::string> schemes,
                                       std::string message_handler, std::string message_world) {
    schemes_ = std::move(schemes);
    message_handler_ = std::move(message_handler);
    message_world_ = std::move(message_world);
}

Result<WebviewWindow> HeadlessBackend::create_window(const WindowAttributes& attributes) {
    if (options_.window_failure) return Error{*options_.window_failure};
    // Labels are unique: a second window with the same label fails and leaves the first one
    // untouched.
    if (windows_.count(attributes.label)) {
        return Error{"a window with the label `" + attributes.label + "` already exists"};
    }
    auto window = std::make_shared<HeadlessWindow>(attributes, options_.scale_factor);
    if (!options_.monitors.empty()) window->state.monitor = options_.monitors.front();
    if (attributes.center && !options_.monitors.empty()) {
        const auto& m = options_.monitors.front();
        // Centres the inner size on the first monitor, clamped so that a window larger than the
        // monitor lands at its origin: an 800x600 window on a 1920x1080 monitor at 0,0 is placed
        // at 560,240.
        window->state.outer_position = {
            m.position.x +
                static_cast<int32_t>(
                    (m.size.width - std::min(m.size.width, window->state.inner_size.width)) / 2),
            m.position.y +
                static_cast<int32_t>(
                    (m.size.height - std::min(m.size.height, window->state.inner_size.height)) /
                    2)};
    }
    // The web view takes the window's label both as its own label and as its window label.
    auto webview = std::make_shared<HeadlessWebview>(attributes.label, attributes.label,
                                                     attributes.url, attributes.scripts);
    webview->size_ = window->state.inner_size;
    windows_[attributes.label] = {window, webview};
    return WebviewWindow{window, webview};
}

void HeadlessBackend::start_loading(Webview& webview) {
    if (auto* headless = dynamic_cast<HeadlessWebview*>(&webview)) {
        headless->loading = true;
        // Each load takes a fresh number from the backend-wide counter, which navigate shares.
        headless->document_ = ++documents_;
    }
}

std::optional<Monitor> HeadlessBackend::primary_monitor() {
    // Counted even when there is no monitor to return.
    ++primary_monitor_queries;
    if (options_.monitors.empty()) return std::nullopt;
    return options_.monitors.front();
}

std::optional<Monitor> HeadlessBackend::monitor_from_point(double x, double y) {
    for (const auto& m : options_.monitors) {
        if (contains(m, x, y)) return m;
    }
    return std::nullopt;
}

Status HeadlessBackend::set_menu_bar(const MenuBar& menu) {
    // On failure the previous menu bar stays.
    if (options_.menu_bar_failure) return Error{*options_.menu_bar_failure};
    menu_bar_ = menu;
    return {};
}

Status HeadlessBackend::popup_menu(const MenuNode& menu, Window& window,
                                   std::optional<std::pair<double, double>> at) {
    ++popups;
    popup_calls.push_back({menu, window.label(), at});
    return {};
}

size_t HeadlessBackend::pump() {
    size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(mutex_);
            // The lock is released before the work runs, so work can post more work, which this
            // same loop then runs; a task that keeps posting keeps pump from returning.
            if (queue_.empty()) return ran;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
        ++ran;
    }
}

size_t HeadlessBackend::pump_for(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        // Returns early on new work or on quit, then pumps whatever is queued either way, which
        // may be nothing.
        work_ready_.wait_for(lock, timeout, [&] { return ended_ || !queue_.empty(); });
    }
    return pump();
}

void HeadlessBackend::reopen(bool has_visible_windows) {
    // Like the other event controls, this needs run to have been called first, because run sets
    // events_.
    events_->on_reopen(has_visible_windows);
}

void HeadlessBackend::window_event(const std::string& label, WindowEvent event) {
    auto* w = window(label);
    if (w) events_->on_window_event(*w, event);
}

void HeadlessBackend::request_close(const std::string& label) {
    auto* w = window(label);
    if (!w) return;
    WindowEvent event{WindowEventKind::CloseRequested};
    events_->on_window_event(*w, event);
    // A listener can prevent the close through the event, and then the window stays.
    if (!event.close_prevented()) {
        WindowEvent destroyed{WindowEventKind::Destroyed};
        // The pair is copied before erasing, so the window survives through the Destroyed event
        // even though lookups by its label already find nothing during it.
        auto keep = windows_[label];
        windows_.erase(label);
        events_->on_window_event(*keep.first, destroyed);
    }
}

void HeadlessBackend::resize(const std::string& label, PhysicalSize inner_size) {
    auto* w = window(label);
    if (!w) return;
    // The state changes before the event, so listeners that read the window see the new size.
    w->state.inner_size = inner_size;
    WindowEvent event{WindowEventKind::Resized};
    event.size = inner_size;
    events_->on_window_event(*w, event);
}

void HeadlessBackend::move(const std::string& label, PhysicalPosition outer_position) {
    auto* w = window(label);
    if (!w) return;
    w->state.outer_position = outer_position;
    WindowEvent event{WindowEventKind::Moved};
    event.position = outer_position;
    events_->on_window_event(*w, event);
}

void HeadlessBackend::menu_event(const std::string& id) {
    events_->on_menu_event(id);
}

void HeadlessBackend::quit_from_menu() {
    events_->on_quit_requested();
}

std::shared_ptr<HeadlessBackend::ResponseSlot> HeadlessBackend::scheme_request(
    const std::string& webview_label, const std::string& scheme, SchemeRequest request) {
    auto slot = std::make_shared<ResponseSlot>();
    auto* w = webview(webview_label);
    // For an unknown label no event is raised, and the slot stays empty and not given up.
    if (w)
        events_->on_scheme_request(*w, scheme, std::move(request),
                                   std::make_shared<SlotResponder>(slot));
    return slot;
}

void HeadlessBackend::script_message(const std::string& webview_label, const std::string& handler,
                                     std::string message) {
    if (auto* w = webview(webview_label))
        events_->on_script_message(*w, handler, std::move(message));
}

void HeadlessBackend::navigate(const std::string& webview_label, const std::string& url) {
    auto* w = webview(webview_label);
    if (!w) return;
    // The core may veto the navigation; then nothing changes, not even the URL.
    if (!events_->on_navigation(*w, url)) return;
    w->url_ = url;
    // The record of evaluated scripts covers only the current document.
    w->evaluated.clear();
    events_->on_page_load(*w, PageLoadEvent::Started);
    // The new document number is assigned between Started and Committed, so listeners on Started
    // still see the old one.
    w->document_ = ++documents_;
    events_->on_page_load(*w, PageLoadEvent::Committed);
    events_->on_page_load(*w, PageLoadEvent::Finished);
}

HeadlessWindow* HeadlessBackend::window(const std::string& label) const {
    auto it = windows_.find(label);
    // The pointer stays usable only while the label's entry remains in the map or something else
    // holds the window.
    return it == windows_.end() ? nullptr : it->second.first.get();
}

HeadlessWebview* HeadlessBackend::webview(const std::string& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.second.get();
}

bool HeadlessBackend::ended() const {
    // Locked because quit may run on another thread.
    std::lock_guard lock(mutex_);
    return ended_;
}

std::optional<int> HeadlessBackend::exit_status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

}  // namespace orvane::host::headless
