#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/events.hpp"

namespace orvane::shell {

inline constexpr const char kCloseRequestedEvent[] = "brelo://close-requested";
inline constexpr const char kWindowCreatedEvent[] = "brelo://window-created";
inline constexpr const char kWebviewCreatedEvent[] = "brelo://webview-created";

// An event the host emits to page listeners: its name and payload.
struct HostEvent {
    std::string name;
    nlohmann::json payload;
};

// The page event of a window event. Drag and drop gives none: native file drops are off for
// every window of this program, so pages only see the browser's own drag and drop.
std::optional<HostEvent> host_event_of(const host::WindowEvent& event);

}  // namespace orvane::shell
