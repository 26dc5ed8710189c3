/*
 * Wires the two custom schemes and the "ipc" message handler. Requests on the "ipc" scheme and
 * messages on the "ipc" handler go to the bridge along with their web view. Requests on the
 * "brelo" scheme are answered from the asset lookup and the window address that the handler
 * captures.
 */
#include "shell/bridge/install_bridge.hpp"

namespace orvane::shell {

void install_bridge(host::App& app, std::shared_ptr<Bridge> bridge, AssetLookup assets,
                    Url window_address) {
    app.backend().register_schemes({"ipc", "brelo"}, "ipc", kBridgeWorld);
    // Each handler holds its own shared pointer to the bridge, which keeps the bridge alive for as
    // long as the app keeps the handler.
    app.set_scheme_handler(
        "ipc", [bridge](host::App& a, host::Webview& webview, host::SchemeRequest request,
                        std::shared_ptr<host::SchemeResponder> responder) {
            bridge->handle_scheme_request(a, webview, std::move(request), std::move(responder));
        });
    app.set_scheme_handler("brelo",
                           [assets = std::move(assets), address = std::move(window_address)](
                               host::App&, host::Webview&, host::SchemeRequest request,
                               std::shared_ptr<host::SchemeResponder> responder) {
                               // The answer is built synchronously and sent at once through the
                               // responder.
                               responder->respond(answer_brelo_request(request, assets, address));
                           });
    app.set_message_handler("ipc",
                            [bridge](host::App& a, host::Webview& webview, std::string message) {
                                bridge->handle_message(a, webview, std::move(message));
                            });
}

}  // namespace orvane::shell
