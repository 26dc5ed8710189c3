/*
 * Builds the scripts a window's web view gets at document start. Helpers fill placeholders in
 * embedded script texts, and join_page_script_parts wraps each part in its own try/catch.
 * compose_page_scripts gathers the top-frame parts into before_key and after_key, then joins them
 * twice around different request scripts: one copy allowed on the key documents' URL patterns, the
 * other blocked on the same patterns. Service scripts meant for every frame are also emitted on
 * their own, guarded to run below the top frame only.
 */
#include "shell/startup/page_script_list.hpp"

#include "base/strict_json.hpp"
#include "shell/bridge/install_bridge.hpp"
#include "shell/bridge/page_scripts.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {

// Setting the second field to true marks a top-frame script, whereas the every-frame scripts below
// pass false.
host::PageScript top_frame(std::string text) {
    return {std::move(text), true};
}

std::string metadata_script(const std::string& window_label, const std::string& webview_label) {
    std::string script(embedded::metadata_script_js);
    replace_placeholder(script, "__TEMPLATE_window_label__", dump_json(window_label));
    replace_placeholder(script, "__TEMPLATE_webview_label__", dump_json(webview_label));
    return script;
}

std::string init_bundle() {
    std::string script(embedded::init_bundle_js);
    // The pattern value is an object that reaches the script as a JSON.parse expression.
    replace_placeholder(script, "__TEMPLATE_pattern__",
                        json_parse_expression({{"pattern", "brownfield"}}));
    replace_placeholder(script, "__TEMPLATE_os_name__", json_parse_expression(kPageOsName));
    // The window does not use the https scheme for its own content.
    replace_placeholder(script, "__TEMPLATE_protocol_scheme__", json_parse_expression("http"));
    return script;
}

std::string body_guard(const std::string& body_key) {
    std::string script(embedded::body_guard_js);
    replace_placeholder(script, "__TEMPLATE_body_key__", json_parse_expression(body_key));
    return script;
}

std::string key_gate(const BridgePageValues& bridge) {
    std::string script(embedded::key_gate_js);
    // Each key place becomes an [origin, path] pair, so two places give [[o1, p1], [o2, p2]].
    nlohmann::json places = nlohmann::json::array();
    for (const auto& place : bridge.key_documents.places)
        places.push_back({place.origin, place.path});
    replace_placeholder(script, "__TEMPLATE_key_places__", json_parse_expression(places));
    // Both request scripts go in verbatim as code, unlike the key places, which go in as JSON.
    replace_placeholder(script, "__RAW_request_script__", bridge.request_script);
    replace_placeholder(script, "__RAW_stand_in_request_script__", bridge.stand_in_request_script);
    return script;
}

}  // namespace

std::string join_page_script_parts(const std::vector<std::string>& parts) {
    std::string joined;
    size_t size = 0;
    // The 64 bytes per part cover the 39 bytes of try/catch wrapper text; for example, parts of
    // 100 and 200 bytes reserve 428.
    for (const auto& part : parts)
        size += part.size() + 64;
    joined.reserve(size);
    for (const auto& part : parts) {
        // Line breaks around the part: its last line may be a comment.
        joined += "try {\n";
        joined += part;
        joined += "\n} catch (e) { reportError(e); }\n";
    }
    return joined;
}

std::vector<host::PageScript> compose_page_scripts(
    const BridgePageValues& bridge, const host::WindowAttributes& window,
    const std::vector<std::shared_ptr<host::Service>>& services,
    const std::optional<config::PageApiScripts>& bundles) {
    std::vector<host::PageScript> scripts;
    // The body guard comes first and goes to every frame.
    scripts.push_back({body_guard(bridge.body_key), false});
    host::PageScript relay = top_frame(std::string(embedded::message_relay_js));
    // The relay runs in the bridge's own world rather than the page's.
    relay.world = kBridgeWorld;
    scripts.push_back(std::move(relay));

    std::vector<std::string> before_key{std::string(embedded::message_shim_js),
                                        std::string(embedded::marker_script_js)};
    // The window's label fills both the window label and the web view label of the metadata.
    std::vector<std::string> after_key{metadata_script(window.label, window.label), init_bundle()};
    std::vector<host::PageScript> below_top;
    for (const auto& service : services) {
        auto script = service->page_script();
        if (!script) continue;
        // Each service script is wrapped in its own function, so its declarations stay local to
        // it.
        std::string wrapped = "(function () { " + script->text + " })();";
        if (!script->main_frame_only) {
            // The engine has no "every frame but the top" for a script.
            below_top.push_back({"if (window.top !== window) " + wrapped, false});
        }
        // The unguarded copy joins the top-frame parts whatever the flag is, so a main-frame-only
        // script appears only there.
        after_key.push_back(std::move(wrapped));
    }
    if (bundles) {
        for (std::string_view bundle : *bundles)
            after_key.emplace_back(bundle);
    }

    auto top_frame_script = [&](std::string request) {
        // Each call copies before_key and appends after_key unchanged, so the two top-frame
        // scripts differ only in their request part.
        std::vector<std::string> parts = before_key;
        parts.push_back(std::move(request));
        parts.insert(parts.end(), after_key.begin(), after_key.end());
        return top_frame(join_page_script_parts(parts));
    };
    // Exactly one of the two runs in a top-frame document: the key's documents by address, the
    // rest by the same patterns blocked.
    host::PageScript keyed = top_frame_script(key_gate(bridge));
    keyed.allow = bridge.key_documents.url_patterns;
    scripts.push_back(std::move(keyed));
    host::PageScript stand_in = top_frame_script(bridge.stand_in_request_script);
    stand_in.block = bridge.key_documents.url_patterns;
    scripts.push_back(std::move(stand_in));
    // The below-top service scripts come last, in service order.
    scripts.insert(scripts.end(), below_top.begin(), below_top.end());
    return scripts;
}

}  // namespace orvane::shell
