/*
 * Serializes an event target to JSON and decides whether a listener hears an emission by comparing
 * kinds and labels.
 */
#include "shell/bridge/event_target.hpp"

namespace orvane::shell {

nlohmann::json to_json(const EventTarget& target) {
    nlohmann::json out{{"kind", event_target_kind_name(target.kind)}};
    // Any and App carry no label, so none is written for them.
    if (event_target_kind_has_label(target.kind)) out["label"] = target.label;
    return out;
}

bool emission_reaches(const EventTarget& emission, const EventTarget& listener) {
    using Kind = EventTarget::Kind;
    // Any on either side matches everything.
    if (listener.kind == Kind::Any || emission.kind == Kind::Any) return true;
    switch (emission.kind) {
        case Kind::AnyLabel:
            return event_target_kind_has_label(listener.kind) && listener.label == emission.label;
        case Kind::App:
            return listener.kind == Kind::App;
        case Kind::Window:
        case Kind::Webview:
        case Kind::WebviewWindow:
            // An emission to Window "main" reaches Window "main" and AnyLabel "main" listeners,
            // but not Webview "main".
            return (listener.kind == Kind::AnyLabel || listener.kind == emission.kind) &&
                   listener.label == emission.label;
        case Kind::Any:
            break;
    }
    // Reached only for an Any emission, which returned above.
    return true;
}

}  // namespace orvane::shell
