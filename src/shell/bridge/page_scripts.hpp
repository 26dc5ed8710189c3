#pragma once

// The bridge's page scripts, embedded from src/shell/bridge/scripts/*.js at build time (the
// initialisation bundle joined from scripts/init_bundle/ and the shared callback registry).
//
// Rendering rules:
// - JSON.parse rendering of a value: the value's JSON text with every backslash and every single
//   quote preceded by a backslash, between `JSON.parse('` and `')`.
// - JSON string literal: the value's JSON text as it is (a label "main" becomes "main", with its
//   double quotes).
// - Placeholders are replaced as literal text (no pattern syntax: rendered values may hold "$").
// - Service scripts (path, event, drag region, print) are injected wrapped as
//   "(function () { " + script + " })();".
//
// Injection order, every script at document start:
//   body_guard (rendered; every frame), then in the top frame only: message_shim,
//   message_relay (in the bridge's own script world), marker_script, key_gate (rendered with
//   both request scripts; documents of the key's origins) or request_script rendered with the
//   stand-in key (every other document), metadata_script (rendered), init_bundle (rendered),
//   the notification service's script, path_script, event_script, drag_region_script
//   (rendered), print_script, then the four page API bundles. The top frame's scripts of the
//   page's own world are injected joined (shell/startup/page_script_list.hpp).

#include <string_view>

namespace orvane::shell::embedded {

// Makes this frame's fetch send POST bodies to the ipc scheme as bytes, marked with the body
// key. Once, by a JSON.parse rendering:
//   "__TEMPLATE_body_key__" -> the per-launch body key.
extern const std::string_view body_guard_js;

// Defines the frozen window.ipc whose postMessage hands the message to the bridge's world.
// No placeholders.
extern const std::string_view message_shim_js;

// Runs in the bridge's world: forwards window.ipc's messages to the "ipc" message handler.
// No placeholders.
extern const std::string_view message_relay_js;

// Chooses between the request script with the invoke key and the one with the stand-in key by
// the document's origin and path. Each once, in this order:
//   "__TEMPLATE_key_places__"           -> JSON.parse rendering of the [origin, path] pairs;
//   "__RAW_request_script__"            -> the rendered request script, verbatim;
//   "__RAW_stand_in_request_script__"   -> the request script rendered with the stand-in key.
extern const std::string_view key_gate_js;

// Defines window.isBrelo and, when missing, window.__BRELO_INTERNALS__ = { plugins: {} }.
// No placeholders.
extern const std::string_view marker_script_js;

// Bridge request script template. Replace, in this order, each once:
//   "__RAW_process_ipc_message_fn__"          -> payload_encoder_js, verbatim;
//   "__TEMPLATE_os_name__"                    -> JSON.parse rendering of the os name ("linux");
//   "__TEMPLATE_fetch_channel_data_command__" -> JSON.parse rendering of
//                                                "plugin:__BRELO_CHANNEL__|fetch";
//   "__TEMPLATE_invoke_key__"                 -> JSON.parse rendering of the invoke key.
extern const std::string_view request_script_js;

// The payload encoder, a function expression inserted verbatim into request_script_js.
// No placeholders.
extern const std::string_view payload_encoder_js;

// Metadata script template. Each once, by a JSON string literal:
//   "__TEMPLATE_window_label__"  -> the window's label ("main");
//   "__TEMPLATE_webview_label__" -> the web view's label ("main").
extern const std::string_view metadata_script_js;

// Initialisation bundle template (pattern, ipc, core, event delivery). Each once, by a
// JSON.parse rendering:
//   "__TEMPLATE_pattern__"         -> {"pattern":"brownfield"};
//   "__TEMPLATE_os_name__"         -> "linux";
//   "__TEMPLATE_protocol_scheme__" -> "http" ("https" when the window uses the https scheme).
extern const std::string_view init_bundle_js;

// Path service script (plugins.path with "/" and ":"). No placeholders; wrapped.
extern const std::string_view path_script_js;

// Event service script (window.__BRELO_EVENT_PLUGIN_INTERNALS__.unregisterListener).
// No placeholders; wrapped.
extern const std::string_view event_script_js;

// Event register script template, evaluated (not injected) when a page listens. Each once, by a
// JSON.parse rendering:
//   "__TEMPLATE_event_name__" -> the event name (a JSON string);
//   "__TEMPLATE_event_id__"   -> the new event id (a JSON number);
//   "__TEMPLATE_target__"     -> the listener's target object ({"kind":"Window","label":"main"});
//   "__TEMPLATE_handler_id__" -> the handler's callback id (a JSON number).
extern const std::string_view event_register_script_js;

// Drag-region script template (the window service's script). Once, by a JSON.parse rendering:
//   "__TEMPLATE_os_name__" -> "linux".
// Wrapped.
extern const std::string_view drag_region_script_js;

// Print script (the web-view service's script): window.print invokes "plugin:webview|print".
// No placeholders; wrapped.
extern const std::string_view print_script_js;

}  // namespace orvane::shell::embedded
