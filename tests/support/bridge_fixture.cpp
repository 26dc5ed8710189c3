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
                                           {"Brelo-Body-Key", kTestBodyKey}};
    for (auto& [name, value] : headers)
        all[name] = value;
    host::SchemeRequest request{"POST", "ipc://localhost/" + command, {}, host::body_of(body)};
    for (auto& [name, value] : all) {
        if (value != "<absent>") request.headers.add(name, value);
    }
    return request;
}

std::optional<host::SchemeResponse> BridgeFixture::send(host::SchemeRequest request) {
    auto slot = h.backend->scheme_request("main", "ipc", std::move(request));
    h.backend->pump();
    return slot->get();
}

std::vector<std::string> BridgeFixture::take_scripts() {
    h.backend->pump();
    auto* webview = h.backend->webview("main");
    auto scripts = std::move(webview->evaluated);
    webview->evaluated.clear();
    return scripts;
}

}  // namespace orvane::testing
