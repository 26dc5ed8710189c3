/*
 * Serves page listening and emitting, and forwards host events to the shared EventListeners
 * record. Commands read their arguments through CommandArgs, call into the record, and reply
 * through respond. Window events from the run loop are translated by host_event_of and passed on
 * with the window's label. Window and web view creation are emitted to all listeners with the new
 * label as payload.
 */
#include "shell/services/event_service.hpp"

#include "host/app.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/host_events.hpp"
#include "shell/services/json_readers.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

bool event_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
}

// Reads a text and refuses it at the first character outside letters, digits and -/:_, so "my
// event" fails at the space.
Result<std::string> event_name(const json& value) {
    auto name = json_read::text(value);
    if (!name) return name;
    for (char c : *name) {
        if (!event_name_char(c))
            return Error{"only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                         *name};
    }
    return name;
}

// Accepts any JSON, so the payload may have any shape.
Result<json> any_value(const json& value) {
    return value;
}

// All three arguments are required, and the reply is the value listeners.listen returns.
Result<json> listen(host::App& app, EventListeners& listeners, const host::CommandCall& call) {
    CommandArgs args(call);
    auto event = args.required("event", event_name);
    if (!event) return event.error();
    auto target = args.required("target", json_read::event_target);
    if (!target) return target.error();
    auto handler = args.required("handler", json_read::u32);
    if (!handler) return handler.error();
    return json(
        listeners.listen(app.weak_from_this(), page_document(call), *event, *target, *handler));
}

Result<json> unlisten(EventListeners& listeners, const host::CommandCall& call) {
    CommandArgs args(call);
    auto event = args.required("event", event_name);
    if (!event) return event.error();
    auto id = args.required("eventId", json_read::u32);
    if (!id) return id.error();
    listeners.unlisten(*event, *id);
    return json(nullptr);
}

Result<json> emit(host::App& app, EventListeners& listeners, const host::CommandCall& call,
                  bool targeted) {
    CommandArgs args(call);
    // For plain emit no target is read, and this default-constructed one decides the branch below.
    EventTarget target;
    if (targeted) {
        auto read = args.required("target", json_read::event_target);
        if (!read) return read.error();
        target = std::move(*read);
    }
    auto event = args.required("event", event_name);
    if (!event) return event.error();
    auto payload = args.optional("payload", any_value);
    if (!payload) return payload.error();
    // An absent or null payload is sent as JSON null.
    json value = payload->value_or(json(nullptr));
    // A target of kind Any goes through emit, even when it came from emit_to.
    if (target.kind == EventTarget::Kind::Any) {
        listeners.emit(app.weak_from_this(), *event, value);
    } else {
        listeners.emit_to(app.weak_from_this(), target, *event, value);
    }
    return json(nullptr);
}

}  // namespace

EventService::EventService(std::shared_ptr<EventListeners> listeners)
    : listeners_(std::move(listeners)) {}

std::optional<host::PageScript> EventService::page_script() const {
    return host::PageScript{std::string(embedded::event_script_js), /*main_frame_only=*/true};
}

bool EventService::handle_command(host::App& app, host::CommandCall& call) {
    const auto& command = call.command;
    if (command == "listen") {
        respond(call, listen(app, *listeners_, call));
    } else if (command == "unlisten") {
        respond(call, unlisten(*listeners_, call));
    } else if (command == "emit" || command == "emit_to") {
        respond(call, emit(app, *listeners_, call, command == "emit_to"));
    } else {
        return false;
    }
    return true;
}

void EventService::on_run_event(host::App& app, host::RunEvent& event) {
    if (event.kind != host::RunEventKind::WindowEvent || !event.window_event) return;
    auto& window_event = *event.window_event;
    auto host_event = host_event_of(window_event);
    // Window events without a page form, such as drag and drop, are not forwarded.
    if (!host_event) return;
    // A page that listens for the close request decides about the close itself.
    if (window_event.kind == host::WindowEventKind::CloseRequested &&
        listeners_->has_window_listener(kCloseRequestedEvent, event.label)) {
        // Only the close request is held back here; other events pass through unchanged.
        window_event.prevent_close();
    }
    // Receives the window's label together with the name and payload from host_event_of.
    listeners_->emit_window_event(app.weak_from_this(), event.label, host_event->name,
                                  host_event->payload);
}

void EventService::on_window_created(host::App& app, host::Window& window) {
    listeners_->emit(app.weak_from_this(), kWindowCreatedEvent, {{"label", window.label()}});
}

void EventService::on_webview_created(host::App& app, host::Webview& webview) {
    listeners_->emit(app.weak_from_this(), kWebviewCreatedEvent, {{"label", webview.label()}});
}

}  // namespace orvane::shell
