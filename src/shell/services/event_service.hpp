#pragma once

#include <memory>

#include "host/service.hpp"
#include "shell/bridge/event_listeners.hpp"

namespace orvane::shell {

// "plugin:event|...": page listeners and page emits, and the host's own events: the window
// events under their "brelo://" names, and the creation of windows and web views.
class EventService : public host::Service {
  public:
    // `listeners` is the bridge's record, the one that forgets a web view when it goes away.
    explicit EventService(std::shared_ptr<EventListeners> listeners);

    std::string_view name() const override { return "event"; }
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;
    void on_run_event(host::App& app, host::RunEvent& event) override;
    void on_window_created(host::App& app, host::Window& window) override;
    void on_webview_created(host::App& app, host::Webview& webview) override;

  private:
    std::shared_ptr<EventListeners> listeners_;
};

}  // namespace orvane::shell
