#include "shell/bridge/event_target.hpp"

#include <array>
#include <utility>

namespace orvane::shell {

namespace {
using Kind = EventTarget::Kind;

constexpr std::array<std::pair<Kind, const char*>, 6> kKinds{{
    {Kind::Any, "Any"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::App, "App"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

bool labelled(Kind kind) {
    return kind != Kind::Any && kind != Kind::App;
}
}  // namespace

Result<EventTarget> read_event_target(const nlohmann::json& value) {
    if (!value.is_object())
        return Error{"invalid type: expected internally tagged enum EventTarget"};
    auto kind = value.find("kind");
    if (kind == value.end()) return Error{"missing field `kind`"};
    if (!kind->is_string()) return Error{"invalid type: expected a string for `kind`"};
    const std::string name = kind->get<std::string>();
    for (const auto& [k, text] : kKinds) {
        if (name != text) continue;
        EventTarget target{k, {}};
        if (labelled(k)) {
            auto label = value.find("label");
            if (label == value.end()) return Error{"missing field `label`"};
            if (!label->is_string()) return Error{"invalid type: expected a string for `label`"};
            target.label = label->get<std::string>();
        }
        return target;
    }
    return Error{
        "unknown variant `" + name +
        "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"};
}

nlohmann::json to_json(const EventTarget& target) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, text] : kKinds) {
        if (k == target.kind) out["kind"] = text;
    }
    if (labelled(target.kind)) out["label"] = target.label;
    return out;
}

bool emission_reaches(const EventTarget& emission, const EventTarget& listener) {
    if (listener.kind == Kind::Any || emission.kind == Kind::Any) return true;
    switch (emission.kind) {
        case Kind::AnyLabel:
            return labelled(listener.kind) && listener.label == emission.label;
        case Kind::App:
            return listener.kind == Kind::App;
        case Kind::Window:
        case Kind::Webview:
        case Kind::WebviewWindow:
            return (listener.kind == Kind::AnyLabel || listener.kind == emission.kind) &&
                   listener.label == emission.label;
        case Kind::Any:
            break;
    }
    return true;
}

}  // namespace orvane::shell
