#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace orvane::shell {

// Who an event is for, or whom a listener listens to.
struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
    Kind kind = Kind::Any;
    std::string label;  // for AnyLabel, Window, Webview and WebviewWindow
    bool operator==(const EventTarget&) const = default;
};

Result<EventTarget> read_event_target(const nlohmann::json& value);
nlohmann::json to_json(const EventTarget& target);

// Whether a listener with target `listener` hears an emission to `emission`.
bool emission_reaches(const EventTarget& emission, const EventTarget& listener);

}  // namespace orvane::shell
