/*
 * Maps each window event kind to the page event name and payload emitted for it, or to no event.
 */
#include "shell/services/host_events.hpp"

#include "shell/services/geometry_json.hpp"

namespace orvane::shell {

std::optional<HostEvent> host_event_of(const host::WindowEvent& event) {
    using Kind = host::WindowEventKind;
    switch (event.kind) {
        case Kind::Resized:
            return HostEvent{"brelo://resize", to_json_value(event.size)};
        case Kind::Moved:
            return HostEvent{"brelo://move", to_json_value(event.position)};
        case Kind::CloseRequested:
            // The name is the shared constant that EventService also uses to check for close
            // listeners.
            return HostEvent{kCloseRequestedEvent, nullptr};
        case Kind::Destroyed:
            return HostEvent{"brelo://destroyed", nullptr};
        case Kind::Focused:
            // One kind carries both directions, and the focused flag picks focus or blur.
            return HostEvent{event.focused ? "brelo://focus" : "brelo://blur", nullptr};
        case Kind::ScaleFactorChanged:
            // Example payload: {scaleFactor: 2, size: {width: 1600, height: 1200}}.
            return HostEvent{
                "brelo://scale-change",
                {{"scaleFactor", event.scale_factor}, {"size", to_json_value(event.size)}}};
        case Kind::ThemeChanged:
            return HostEvent{"brelo://theme-changed", to_json_value(event.theme)};
        case Kind::DragEnter:
        case Kind::DragOver:
        case Kind::DragDrop:
        case Kind::DragLeave:
            // Falls through to no event.
            break;
    }
    return std::nullopt;
}

}  // namespace orvane::shell
