#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/app.hpp"
#include "shell/bridge/event_target.hpp"
#include "shell/bridge/page_document.hpp"

namespace orvane::shell {

// The native record of every page listener, by event id, and the delivery of events to them.
// A listener belongs to the document that registered it: events reach that document only, and
// its record goes with it.
class EventListeners {
  public:
    // Records a listener of a document under a fresh event id and registers it in the page.
    uint32_t listen(const std::weak_ptr<host::App>& app, const PageDocument& document,
                    const std::string& event, const EventTarget& target, uint32_t handler);
    // Removes the native record only; the page unregisters its own callback.
    void unlisten(const std::string& event, uint32_t event_id);

    // Delivers to every listener of the name, in every web view (an "emit").
    void emit(const std::weak_ptr<host::App>& app, const std::string& event,
              const nlohmann::json& payload);
    // Delivers to listeners whose target is Any or that the emission's target selects.
    void emit_to(const std::weak_ptr<host::App>& app, const EventTarget& target,
                 const std::string& event, const nlohmann::json& payload);
    // A window event: listeners with target Any, or Window / WebviewWindow of that label.
    void emit_window_event(const std::weak_ptr<host::App>& app, const std::string& window_label,
                           const std::string& event, const nlohmann::json& payload);

    void forget(const GoneDocuments& gone);
    size_t size() const;
    bool has_listener(const std::string& event, const EventTarget& window_target) const;
    // Whether a window event of that name would reach any listener (the rule of
    // emit_window_event).
    bool has_window_listener(const std::string& event, const std::string& window_label) const;

  private:
    struct Listener {
        PageDocument document;
        std::string event;
        EventTarget target;
        uint32_t handler;
    };
    using Filter = std::function<bool(const EventTarget&)>;
    void deliver(const std::weak_ptr<host::App>& app, const std::string& event,
                 const nlohmann::json& payload, const Filter& passes);
    bool any_listener(const std::string& event, const Filter& passes) const;

    mutable std::mutex mutex_;
    uint32_t next_id_ = 1;
    std::map<uint32_t, Listener> listeners_;
};

// The script that registers a listener in the page, and the one that delivers an event.
std::string register_listener_script(const std::string& event, uint32_t event_id,
                                     const EventTarget& target, uint32_t handler);
std::string deliver_event_script(const std::string& event, const nlohmann::json& payload,
                                 const std::vector<uint32_t>& event_ids);

}  // namespace orvane::shell
