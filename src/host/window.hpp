#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/events.hpp"
#include "host/geometry.hpp"

namespace orvane::host {

// A native window. Every operation runs on the main thread; other threads go through
// App::post or App::run_on_main.
class Window {
  public:
    using Listener = std::function<void(Window&, WindowEvent&)>;

    virtual ~Window() = default;

    virtual const std::string& label() const = 0;

    virtual Result<double> scale_factor() = 0;
    virtual Result<PhysicalPosition> inner_position() = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    // The smallest inner size the window may have; 0 by 0 when it has no minimum.
    virtual Result<PhysicalSize> min_inner_size() = 0;
    virtual Result<bool> is_fullscreen() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Result<bool> is_maximized() = 0;
    virtual Result<bool> is_focused() = 0;
    virtual Result<bool> is_decorated() = 0;
    virtual Result<bool> is_resizable() = 0;
    virtual Result<bool> is_maximizable() = 0;
    virtual Result<bool> is_minimizable() = 0;
    virtual Result<bool> is_closable() = 0;
    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_enabled() = 0;
    virtual Result<bool> is_always_on_top() = 0;
    virtual Result<std::string> title() = 0;
    virtual Result<Theme> theme() = 0;
    // The monitor that holds most of the window, if any.
    virtual Result<std::optional<Monitor>> current_monitor() = 0;

    // Orders the window off the screen; its web view and page stay alive.
    virtual Status hide() = 0;
    // Brings the window to the front and makes it the key window.
    virtual Status show() = 0;
    // Brings a visible, not minimised window to the front and activates the application;
    // otherwise does nothing and succeeds.
    virtual Status focus() = 0;
    virtual Status maximize() = 0;
    virtual Status unmaximize() = 0;
    virtual Status set_decorations(bool decorated) = 0;
    virtual Status set_fullscreen(bool fullscreen) = 0;
    virtual Status set_position(PhysicalPosition outer_position) = 0;
    virtual Status set_size(PhysicalSize inner_size) = 0;
    // Starts a window-manager move that follows the pressed mouse button; does nothing when no
    // button is pressed.
    virtual Status start_dragging() = 0;

    // Listeners see every event of this window, in the order they were added.
    void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

  protected:
    void notify_listeners(WindowEvent& event) {
        for (auto& listener : listeners_)
            listener(*this, event);
    }

  private:
    std::vector<Listener> listeners_;
    friend class App;
};

}  // namespace orvane::host
