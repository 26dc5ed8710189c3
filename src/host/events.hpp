#pragma once

#include <optional>
#include <string>

#include "host/geometry.hpp"

namespace orvane::host {

enum class WindowEventKind : int {
    DragEnter = 0,
    DragOver = 1,
    DragDrop = 2,
    DragLeave = 3,
    Resized = 4,
    Moved = 5,
    CloseRequested = 6,
    Destroyed = 7,
    Focused = 8,
    ScaleFactorChanged = 9,
    ThemeChanged = 11,
};

struct WindowEvent {
    explicit WindowEvent(WindowEventKind event_kind) : kind(event_kind) {}

    WindowEventKind kind;
    PhysicalSize size;           // Resized (new inner size), ScaleFactorChanged
    PhysicalPosition position;   // Moved (new outer position)
    bool focused = false;        // Focused
    double scale_factor = 1;     // ScaleFactorChanged
    Theme theme = Theme::Light;  // ThemeChanged

    // The reply slot of a close request: any handler may ask to keep the window.
    void prevent_close() { close_prevented_ = true; }
    bool close_prevented() const { return close_prevented_; }

  private:
    bool close_prevented_ = false;
};

enum class RunEventKind : int {
    Exit = 0,
    ExitRequested = 1,
    WindowEvent = 2,
    WebviewEvent = 3,
    Ready = 4,
    Resumed = 5,
    MainEventsCleared = 6,
    Opened = 7,
    MenuEvent = 8,
    Reopen = 9,
};

struct RunEvent {
    explicit RunEvent(RunEventKind event_kind) : kind(event_kind) {}

    RunEventKind kind;
    int exit_code = 0;                        // Exit, ExitRequested
    bool has_visible_windows = false;         // Reopen
    std::string label;                        // WindowEvent: the window's label
    std::optional<WindowEvent> window_event;  // WindowEvent
    std::string menu_id;                      // MenuEvent

    void prevent_exit() { exit_prevented_ = true; }
    bool exit_prevented() const { return exit_prevented_; }

  private:
    bool exit_prevented_ = false;
};

}  // namespace orvane::host
