#pragma once

#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::shell {

// Who an event is for, or whom a listener listens to.
struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
    Kind kind = Kind::Any;
    std::string label;  // for AnyLabel, Window, Webview and WebviewWindow
    bool operator==(const EventTarget&) const = default;
};

// The kinds' names, in the enum's order.
inline constexpr std::array<std::string_view, 6> kEventTargetKindNames{
    "Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow"};

inline std::string_view event_target_kind_name(EventTarget::Kind kind) {
    return kEventTargetKindNames[static_cast<size_t>(kind)];
}

inline bool event_target_kind_has_label(EventTarget::Kind kind) {
    return kind != EventTarget::Kind::Any && kind != EventTarget::Kind::App;
}

nlohmann::json to_json(const EventTarget& target);

// Whether a listener with target `listener` hears an emission to `emission`.
bool emission_reaches(const EventTarget& emission, const EventTarget& listener);

}  // namespace orvane::shell
