/*
 * Lists every web view with its window label, and reads one web view's position or size on the
 * main thread; it also hands the print script to each page's main frame.
 */
#include "shell/services/webview_service.hpp"

#include "host/app.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/geometry_json.hpp"
#include "shell/services/json_readers.hpp"
#include "shell/services/main_thread.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

json all_webviews(const host::App& app) {
    json webviews = json::array();
    // One entry per web view, so a window holding two web views appears twice under window_label.
    for (const auto& pair : app.webview_windows()) {
        webviews.push_back(
            {{"window_label", pair.webview->window_label()}, {"label", pair.webview->label()}});
    }
    return webviews;
}

// The web view named by `label`, or the calling one when `label` is absent or null.
template <class Query>
Result<json> on_webview(host::App& app, const host::CommandCall& call, Query query) {
    auto label = CommandArgs(call).optional("label", json_read::text);
    if (!label) return label.error();
    // Unlike the window commands, an empty label is looked up as given rather than replaced by the
    // caller's.
    auto webview = app.webview(label->value_or(call.webview_label));
    if (!webview) return Error{"webview not found"};
    // The lambda captures by reference and its Result is what on_webview returns, so the web view
    // is queried before this function ends.
    return on_main_thread(app, [&] { return answer(query(*webview)); });
}

}  // namespace

std::optional<host::PageScript> WebviewService::page_script() const {
    return host::PageScript{std::string(embedded::print_script_js), /*main_frame_only=*/true};
}

bool WebviewService::handle_command(host::App& app, host::CommandCall& call) {
    if (call.command == "get_all_webviews") {
        call.resolve(all_webviews(app));
    } else if (call.command == "webview_position") {
        respond(call, on_webview(app, call, [](host::Webview& w) { return w.position(); }));
    } else if (call.command == "webview_size") {
        respond(call, on_webview(app, call, [](host::Webview& w) { return w.size(); }));
    } else {
        return false;
    }
    return true;
}

}  // namespace orvane::shell
