/*
 * Stands in for a real window, webview and notification server so the host can run without a
 * display. HeadlessWindow keeps every property in its public `state`, which tests read and set
 * directly. Each query and action first calls `check`, which fails the call when its own name is
 * in `failing`. Each action that succeeds appends a text description to `operations`.
 * HeadlessWebview only records scripts, and RecordingNotifier records each notification built from
 * the capabilities in `announced`, guarding its records with a mutex.
 */
#include <cmath>

#include "host/headless/headless_backend.hpp"

namespace orvane::host::headless {

namespace {
uint32_t to_pixels(double points, double scale) {
    return static_cast<uint32_t>(std::lround(std::max(0.0, points) * scale));
}
}  // namespace

HeadlessWindow::HeadlessWindow(const WindowAttributes& attributes, double scale_factor)
    : label_(attributes.label), scale_(scale_factor) {
    state.inner_size = {to_pixels(attributes.width, scale_), to_pixels(attributes.height, scale_)};
    // An absent minimum becomes 0, so a window given no minimum reports a 0x0 minimum inner size.
    state.min_inner_size = {to_pixels(attributes.min_width.value_or(0), scale_),
                            to_pixels(attributes.min_height.value_or(0), scale_)};
    state.title = attributes.title;
    state.resizable = attributes.resizable;
    state.maximizable = attributes.maximizable;
    state.minimizable = attributes.minimizable;
    state.closable = attributes.closable;
    state.decorated = attributes.decorations;
    state.visible = attributes.visible;
    // A window that starts hidden does not start focused, whatever `focus` asked for.
    state.focused = attributes.visible && attributes.focus;
    state.maximized = attributes.maximized;
    state.fullscreen = attributes.fullscreen;
    state.always_on_top = attributes.always_on_top;
    // The position is set only when both coordinates are given; otherwise `outer_position` keeps
    // its default. Unlike sizes, coordinates are not clamped, so negative positions survive
    // scaling.
    if (attributes.x && attributes.y) {
        state.outer_position = {static_cast<int32_t>(std::lround(*attributes.x * scale_)),
                                static_cast<int32_t>(std::lround(*attributes.y * scale_))};
    }
}

// The error text is the operation's name followed by " failed", such as "hide failed"; any name
// not in `failing` succeeds.
Status HeadlessWindow::check(const char* operation) {
    if (failing.count(operation)) return Error{std::string(operation) + " failed"};
    return {};
}

// The name is stringized for `check`, so the key a test puts in `failing` is the method's own
// name; an expression containing commas must be wrapped in parentheses to pass as one macro
// argument.
#define HEADLESS_QUERY(name, expr)                   \
    if (auto s = check(#name); !s) return s.error(); \
    return expr

Result<double> HeadlessWindow::scale_factor() {
    HEADLESS_QUERY(scale_factor, scale_);
}
// The client area sits one frame width in from the left and one title bar down from the top: outer
// (10, 20), frame 4 and title 30 give (14, 50).
Result<PhysicalPosition> HeadlessWindow::inner_position() {
    HEADLESS_QUERY(
        inner_position,
        (PhysicalPosition{state.outer_position.x + static_cast<int32_t>(state.frame_width),
                          state.outer_position.y + static_cast<int32_t>(state.title_height)}));
}
Result<PhysicalPosition> HeadlessWindow::outer_position() {
    HEADLESS_QUERY(outer_position, state.outer_position);
}
Result<PhysicalSize> HeadlessWindow::inner_size() {
    HEADLESS_QUERY(inner_size, state.inner_size);
}
// The frame counts on both sides horizontally but only at the bottom vertically, the title bar
// taking the top: an 800x600 inner size with frame 4 and title 30 gives 808x634.
Result<PhysicalSize> HeadlessWindow::outer_size() {
    HEADLESS_QUERY(outer_size, (PhysicalSize{state.inner_size.width + 2 * state.frame_width,
                                             state.inner_size.height + state.title_height +
                                                 state.frame_width}));
}
Result<PhysicalSize> HeadlessWindow::min_inner_size() {
    HEADLESS_QUERY(min_inner_size, state.min_inner_size);
}
Result<bool> HeadlessWindow::is_fullscreen() {
    HEADLESS_QUERY(is_fullscreen, state.fullscreen);
}
Result<bool> HeadlessWindow::is_minimized() {
    HEADLESS_QUERY(is_minimized, state.minimized);
}
Result<bool> HeadlessWindow::is_maximized() {
    HEADLESS_QUERY(is_maximized, state.maximized);
}
Result<bool> HeadlessWindow::is_focused() {
    HEADLESS_QUERY(is_focused, state.focused);
}
Result<bool> HeadlessWindow::is_decorated() {
    HEADLESS_QUERY(is_decorated, state.decorated);
}
Result<bool> HeadlessWindow::is_resizable() {
    HEADLESS_QUERY(is_resizable, state.resizable);
}
Result<bool> HeadlessWindow::is_maximizable() {
    HEADLESS_QUERY(is_maximizable, state.maximizable);
}
Result<bool> HeadlessWindow::is_minimizable() {
    HEADLESS_QUERY(is_minimizable, state.minimizable);
}
Result<bool> HeadlessWindow::is_closable() {
    HEADLESS_QUERY(is_closable, state.closable);
}
Result<bool> HeadlessWindow::is_visible() {
    HEADLESS_QUERY(is_visible, state.visible);
}
Result<bool> HeadlessWindow::is_enabled() {
    HEADLESS_QUERY(is_enabled, state.enabled);
}
Result<bool> HeadlessWindow::is_always_on_top() {
    HEADLESS_QUERY(is_always_on_top, state.always_on_top);
}
Result<std::string> HeadlessWindow::title() {
    HEADLESS_QUERY(title, state.title);
}
Result<Theme> HeadlessWindow::theme() {
    HEADLESS_QUERY(theme, state.theme);
}
Result<std::optional<Monitor>> HeadlessWindow::current_monitor() {
    HEADLESS_QUERY(current_monitor, state.monitor);
}

#undef HEADLESS_QUERY

// A failed check returns before the effect, so neither `state` nor `operations` changes; on
// success the effect runs, then its description is logged.
#define HEADLESS_ACTION(name, description, effect) \
    if (auto s = check(#name); !s) return s;       \
    effect;                                        \
    operations.push_back(description);             \
    return {}

Status HeadlessWindow::hide() {
    // Hiding also drops focus; showing again does not restore it.
    HEADLESS_ACTION(hide, "hide", state.visible = false; state.focused = false);
}
Status HeadlessWindow::show() {
    // Showing restores a minimized window only when the test sets `show_unminimizes`; otherwise
    // `minimized` is left as it was.
    HEADLESS_ACTION(show, "show", state.visible = true;
                    if (show_unminimizes) state.minimized = false);
}
Status HeadlessWindow::focus() {
    // Focus on a hidden or minimized window still succeeds but changes nothing: no focus, no
    // activation counted and no entry in `operations`.
    if (auto s = check("focus"); !s) return s;
    if (state.visible && !state.minimized) {
        state.focused = true;
        ++state.activations;
        operations.push_back("focus");
    }
    return {};
}
Status HeadlessWindow::maximize() {
    HEADLESS_ACTION(maximize, "maximize", state.maximized = true);
}
Status HeadlessWindow::unmaximize() {
    HEADLESS_ACTION(unmaximize, "unmaximize", state.maximized = false);
}
Status HeadlessWindow::set_decorations(bool decorated) {
    HEADLESS_ACTION(set_decorations, "set_decorations " + std::string(decorated ? "true" : "false"),
                    state.decorated = decorated);
}
Status HeadlessWindow::set_fullscreen(bool fullscreen) {
    HEADLESS_ACTION(set_fullscreen, "set_fullscreen " + std::string(fullscreen ? "true" : "false"),
                    state.fullscreen = fullscreen);
}
Status HeadlessWindow::set_position(PhysicalPosition position) {
    // Logged as, for example, "set_position -5,10"; the outer position is stored as given.
    HEADLESS_ACTION(set_position,
                    "set_position " + std::to_string(position.x) + "," + std::to_string(position.y),
                    state.outer_position = position);
}
// Sets the inner size as given, without applying `min_inner_size`; logged as, for example,
// "set_size 800x600".
Status HeadlessWindow::set_size(PhysicalSize size) {
    HEADLESS_ACTION(set_size,
                    "set_size " + std::to_string(size.width) + "x" + std::to_string(size.height),
                    state.inner_size = size);
}
Status HeadlessWindow::start_dragging() {
    HEADLESS_ACTION(start_dragging, "start_dragging", ++state.drags);
}

#undef HEADLESS_ACTION

HeadlessWebview::HeadlessWebview(std::string label, std::string window_label, std::string url,
                                 std::vector<PageScript> scripts)
    : url_(std::move(url)),
      scripts(std::move(scripts)),
      label_(std::move(label)),
      window_label_(std::move(window_label)) {}

// Has no `check`; each script is kept in `evaluated` in call order.
Status HeadlessWebview::evaluate_script(const std::string& script) {
    evaluated.push_back(script);
    return {};
}

Status RecordingNotifier::notify(const MakeNotifyCall& make) {
    Capabilities capabilities;
    {
        // The query is counted and `announced` copied under the lock, which is then released, so
        // `make` and the wait on `hold` run unlocked and do not block readers on other threads.
        std::lock_guard lock(mutex_);
        ++capability_queries_;
        capabilities = announced;
    }
    NotifyCall call = make(capabilities);
    // A valid `hold` keeps the call here until its wait returns, letting a test observe a
    // notification in flight.
    if (hold.valid()) hold.wait();
    std::lock_guard lock(mutex_);
    // The call is recorded even when `fail_with` then makes notify report an error.
    calls_.push_back(std::move(call));
    if (fail_with) return Error{*fail_with};
    return {};
}

int RecordingNotifier::capability_queries() const {
    std::lock_guard lock(mutex_);
    return capability_queries_;
}

std::vector<NotifyCall> RecordingNotifier::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace orvane::host::headless
