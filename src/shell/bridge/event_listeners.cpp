/*
 * Keeps a mutex-guarded map from event id to the listener's document, event name, target and
 * handler, and turns registrations and emissions into scripts evaluated in the page. listen stores
 * the record before it runs the registration script. deliver filters records by name, by a target
 * rule, and by whether the listener's document is still the one its web view shows, then sends one
 * script per document with all of its matching ids. The emit variants and the has_* queries differ
 * only in the target filter they pass; forget drops the records of gone documents.
 */
#include "shell/bridge/event_listeners.hpp"

#include "shell/bridge/page_scripts.hpp"
#include "shell/bridge/replies.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {
constexpr const char kListenersFunction[] = "__internal_unstable_listeners_function_id__";

// A window event reaches listeners whose target is Any, or Window and WebviewWindow listeners with
// the same label. Webview, App and AnyLabel listeners never hear it.
bool window_event_reaches(const std::string& window_label, const EventTarget& listener) {
    using Kind = EventTarget::Kind;
    return listener.kind == Kind::Any ||
           ((listener.kind == Kind::Window || listener.kind == Kind::WebviewWindow) &&
            listener.label == window_label);
}
}  // namespace

std::string register_listener_script(const std::string& event, uint32_t event_id,
                                     const EventTarget& target, uint32_t handler) {
    std::string script(embedded::event_register_script_js);
    // Each value is spliced into the embedded template as a JSON parse expression, so the name and
    // the target reach the page as data.
    replace_placeholder(script, "__TEMPLATE_event_name__", json_parse_expression(event));
    replace_placeholder(script, "__TEMPLATE_event_id__", json_parse_expression(event_id));
    replace_placeholder(script, "__TEMPLATE_target__", json_parse_expression(to_json(target)));
    replace_placeholder(script, "__TEMPLATE_handler_id__", json_parse_expression(handler));
    return script;
}

std::string deliver_event_script(const std::string& event, const nlohmann::json& payload,
                                 const std::vector<uint32_t>& event_ids) {
    // The ids become a JavaScript array literal: {3, 7} gives "[3,7]", and an empty list gives
    // "[]".
    std::string ids = "[";
    for (size_t i = 0; i < event_ids.size(); ++i) {
        if (i) ids += ',';
        ids += std::to_string(event_ids[i]);
    }
    ids += "]";
    // The event name is escaped for a single-quoted string. The page function is called only if it
    // exists, so a page without it ignores the delivery.
    return std::string("(function () { const fn = window['") + kListenersFunction +
           "']; fn && fn({event: '" + escape_single_quoted(event) +
           "', payload: " + json_for_script(payload) + "}, " + ids + ") })()";
}

uint32_t EventListeners::listen(const std::weak_ptr<host::App>& app, const PageDocument& document,
                                const std::string& event, const EventTarget& target,
                                uint32_t handler) {
    uint32_t id;
    {
        // The id is taken and the record stored under the lock. The script is evaluated after the
        // lock is released, so page evaluation never runs while the map is held.
        std::lock_guard lock(mutex_);
        // Ids start at 1 and go up by one for each listen.
        id = next_id_++;
        listeners_[id] = {document, event, target, handler};
    }
    evaluate_in_document(app, document, register_listener_script(event, id, target, handler));
    return id;
}

void EventListeners::unlisten(const std::string& event, uint32_t event_id) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event_id);
    // Erases only when the recorded event name matches, so an id given with another name leaves
    // its record in place.
    if (it != listeners_.end() && it->second.event == event) listeners_.erase(it);
}

void EventListeners::deliver(const std::weak_ptr<host::App>& weak, const std::string& event,
                             const nlohmann::json& payload, const Filter& passes) {
    auto app = weak.lock();
    // Once the app has gone, nothing is delivered.
    if (!app) return;
    // The documents the web views show now; a listener of any other gets nothing.
    std::map<std::string, uint64_t> current;
    for (const auto& pair : app->webview_windows())
        current[pair.webview->label()] = pair.webview->document();
    // The ids that pass, by document. A document without one gets nothing: the payload is not
    // its business.
    std::map<PageDocument, std::vector<uint32_t>> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, listener] : listeners_) {
            const PageDocument& document = listener.document;
            if (listener.event != event || !passes(listener.target)) continue;
            auto shown = current.find(document.webview);
            // Skips a listener whose web view is gone, or whose document load differs from the one
            // shown. Its record stays until forget removes it.
            if (shown == current.end() || shown->second != document.load) continue;
            ids[document].push_back(id);
        }
    }
    // A document with three matching listeners gets one script carrying three ids.
    for (const auto& [document, list] : ids)
        evaluate_in_document(weak, document, deliver_event_script(event, payload, list));
}

void EventListeners::emit(const std::weak_ptr<host::App>& app, const std::string& event,
                          const nlohmann::json& payload) {
    // Every target passes, so only the event name and the current document decide.
    deliver(app, event, payload, [](const EventTarget&) { return true; });
}

void EventListeners::emit_to(const std::weak_ptr<host::App>& app, const EventTarget& target,
                             const std::string& event, const nlohmann::json& payload) {
    deliver(app, event, payload,
            [&](const EventTarget& listener) { return emission_reaches(target, listener); });
}

void EventListeners::emit_window_event(const std::weak_ptr<host::App>& app,
                                       const std::string& window_label, const std::string& event,
                                       const nlohmann::json& payload) {
    deliver(app, event, payload, [&](const EventTarget& listener) {
        return window_event_reaches(window_label, listener);
    });
}

void EventListeners::forget(const GoneDocuments& gone) {
    std::lock_guard lock(mutex_);
    // gone is a predicate over documents; every record it answers true for is removed.
    std::erase_if(listeners_, [&](const auto& entry) { return gone(entry.second.document); });
}

size_t EventListeners::size() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

bool EventListeners::any_listener(const std::string& event, const Filter& passes) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) {
        // Uses the same name and filter rules as deliver but has no current-document check, so a
        // listener of a replaced document still counts until forget.
        if (listener.event == event && passes(listener.target)) return true;
    }
    return false;
}

bool EventListeners::has_listener(const std::string& event,
                                  const EventTarget& window_target) const {
    return any_listener(event, [&](const EventTarget& listener) {
        return emission_reaches(window_target, listener);
    });
}

bool EventListeners::has_window_listener(const std::string& event,
                                         const std::string& window_label) const {
    return any_listener(event, [&](const EventTarget& listener) {
        return window_event_reaches(window_label, listener);
    });
}

}  // namespace orvane::shell
