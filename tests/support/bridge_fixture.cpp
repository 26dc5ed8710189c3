/*
 * Builds an application over the headless backend with the bridge installed for a single main
 * window at a page of site.test, so that tests can send page requests and read the scripts the
 * bridge evaluates. The constructor wires the bridge settings, an echo service and a channel data
 * service that shares the fixture's queues and listeners, then runs the app. ipc_post builds a
 * request, send delivers it through the backend's scheme handler, and take_scripts drains what the
 * page was sent.
 */
#include "support/bridge_fixture.hpp"

#include "shell/bridge/channel_data_service.hpp"
#include "shell/bridge/install_bridge.hpp"

namespace orvane::testing {

BridgeFixture::BridgeFixture() {
    shell::BridgeSettings settings;
    settings.invoke_key = kTestInvokeKey;
    settings.stand_in_key = kTestStandInKey;
    settings.body_key = kTestBodyKey;
    settings.content_address = *parse_url("https://site.test/");
    // The access callback reads granted through this on every call, so a test can change the
    // grants after construction. Only a local page in window "main" with a granted key gets a list
    // of one empty value; every other call returns nullopt.
    settings.access = [this](
                          std::string_view key, bool local, const Url&, std::string_view window,
                          std::string_view) -> std::optional<std::vector<std::optional<uint64_t>>> {
        if (local && window == "main" && granted.count(std::string(key)))
            return std::vector<std::optional<uint64_t>>{{}};
        return std::nullopt;
    };
    bridge = std::make_shared<shell::Bridge>(settings);
    shell::install_bridge(*h.app, bridge, nullptr, settings.content_address);
    h.app->add_service(echo);
    h.app->add_service(std::make_shared<shell::ChannelDataService>(bridge, queues, listeners));
    host::WindowAttributes main;
    main.label = "main";
    main.url = "https://site.test/app/page";
    // The window must be configured before run, because the app creates its windows when it
    // starts.
    h.app->set_configured_windows({main});
    h.app->run(nullptr);
}

host::SchemeRequest BridgeFixture::ipc_post(const std::string& command, const std::string& body,
                                            std::map<std::string, std::string> headers) const {
    std::map<std::string, std::string> all{{"Content-Type", "application/json"},
                                           {"Brelo-Invoke-Key", kTestInvokeKey},
                                           {"Origin", "https://site.test"},
                                           {"Brelo-Callback", "11"},
                                           {"Brelo-Error", "12"},
                                           {"Brelo-Body-Key", kTestBodyKey},
                                           {"Brelo-Document", kTestDocumentToken}};
    // Entries from headers overwrite the defaults of the same name, because map assignment
    // replaces the value.
    for (auto& [name, value] : headers)
        all[name] = value;
    host::SchemeRequest request{"POST", "ipc://localhost/" + command, {}, host::body_of(body)};
    for (auto& [name, value] : all) {
        // "<absent>" works as a marker, so a test can leave out a default header instead of
        // sending an empty one.
        if (value != "<absent>") request.headers.add(name, value);
    }
    return request;
}

std::optional<host::SchemeResponse> BridgeFixture::send(host::SchemeRequest request) {
    auto slot = h.backend->scheme_request("main", "ipc", std::move(request));
    // The request is handled only when the backend is pumped; reading the slot first would find no
    // response yet.
    h.backend->pump();
    return slot->get();
}

std::vector<std::string> BridgeFixture::take_scripts() {
    h.backend->pump();
    auto* webview = h.backend->webview("main");
    auto scripts = std::move(webview->evaluated);
    // The list is cleared after the move, so the next call returns only scripts evaluated since
    // this one.
    webview->evaluated.clear();
    return scripts;
}

shell::PageDocument BridgeFixture::document() const {
    return {"main", h.backend->webview("main")->document(), kTestDocumentToken};
}

nlohmann::json page_options() {
    return {{"headers", {{"Brelo-Document", kTestDocumentToken}}}};
}

std::string ipc_message(const std::string& cmd, const nlohmann::json& payload,
                        const std::string& key, const nlohmann::json& options) {
    // Callback 21 and error 22 differ from the 11 and 12 that ipc_post uses, so responses to the
    // two transports can be told apart.
    return nlohmann::json{{"cmd", cmd},         {"callback", 21},     {"error", 22},
                          {"payload", payload}, {"options", options}, {"__BRELO_INVOKE_KEY__", key}}
        .dump();
}

std::string in_document(const std::string& script) {
    return shell::script_for_document(kTestDocumentToken, script);
}

}  // namespace orvane::testing
