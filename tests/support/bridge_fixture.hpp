#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "shell/bridge/bridge.hpp"
#include "shell/bridge/channel.hpp"
#include "shell/bridge/event_listeners.hpp"
#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::testing {

inline constexpr const char kTestInvokeKey[] = "0123456789abcdefghij";
inline constexpr const char kTestStandInKey[] = "standin0123456789abc";
inline constexpr const char kTestBodyKey[] = "bodykey0123456789abc";

// A service whose commands are functions of the call, for bridge tests.
class ScriptedService : public host::Service {
  public:
    using Handler = std::function<void(host::CommandCall&)>;
    explicit ScriptedService(std::string name) : name_(std::move(name)) {}
    std::string_view name() const override { return name_; }
    bool handle_command(host::App&, host::CommandCall& call) override {
        auto it = handlers.find(call.command);
        if (it == handlers.end()) return false;
        it->second(call);
        return true;
    }
    std::map<std::string, Handler> handlers;

  private:
    std::string name_;
};

// An application over the headless backend with the window "main" on the hosted site
// https://site.test/, the bridge installed, and an access decision that grants `granted`
// keys to local pages only.
struct BridgeFixture {
    BridgeFixture();

    // A transport A request as the page's fetch sends it, body key and document mark included;
    // `headers` replace the defaults, and "<absent>" leaves a header out.
    host::SchemeRequest ipc_post(const std::string& command, const std::string& body,
                                 std::map<std::string, std::string> headers = {}) const;
    std::optional<host::SchemeResponse> send(host::SchemeRequest request);
    // Evaluated scripts of the main web view since the last call.
    std::vector<std::string> take_scripts();
    // The document the main web view shows now, as the calls of its page name it.
    shell::PageDocument document() const;

    HeadlessApp h;
    std::shared_ptr<shell::Bridge> bridge;
    std::shared_ptr<shell::ChannelDataQueues> queues = std::make_shared<shell::ChannelDataQueues>();
    std::shared_ptr<shell::EventListeners> listeners = std::make_shared<shell::EventListeners>();
    std::shared_ptr<ScriptedService> echo = std::make_shared<ScriptedService>("echo");
    std::set<std::string> granted{"plugin:echo|say", "plugin:echo|absent", "plugin:tray|new"};
};

// A script as the bridge evaluates it for the fixture's page: behind the check of its mark.
std::string in_document(const std::string& script);
// The options of a transport B message as the page's bridge sends them: the document's mark
// among the headers.
nlohmann::json page_options();
// A transport B message as the page's bridge sends it, with the callback 21 and the error 22.
std::string ipc_message(const std::string& cmd, const nlohmann::json& payload,
                        const std::string& key = kTestInvokeKey,
                        const nlohmann::json& options = page_options());

}  // namespace orvane::testing
