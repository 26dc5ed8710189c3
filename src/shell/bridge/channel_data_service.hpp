#pragma once

#include <memory>

#include "host/service.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/channel.hpp"
#include "shell/bridge/event_listeners.hpp"

namespace orvane::shell {

// The service "__BRELO_CHANNEL__": hands out large channel messages to the document they were
// sent to, and lets go of a document's bridge state when a new document replaces it or its web
// view goes away.
class ChannelDataService : public host::Service {
  public:
    ChannelDataService(std::shared_ptr<Bridge> bridge, std::shared_ptr<ChannelDataQueues> queues,
                       std::shared_ptr<EventListeners> listeners)
        : bridge_(std::move(bridge)),
          queues_(std::move(queues)),
          listeners_(std::move(listeners)) {}

    std::string_view name() const override { return "__BRELO_CHANNEL__"; }
    bool handle_command(host::App& app, host::CommandCall& call) override;
    void on_page_load(host::App& app, host::Webview& webview, host::PageLoadEvent event) override;
    void on_run_event(host::App& app, host::RunEvent& event) override;

  private:
    // Everything the bridge, the queues and the listeners hold for the documents that have gone.
    void release(const GoneDocuments& gone);
    std::shared_ptr<Bridge> bridge_;
    std::shared_ptr<ChannelDataQueues> queues_;
    std::shared_ptr<EventListeners> listeners_;
};

}  // namespace orvane::shell
