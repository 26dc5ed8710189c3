#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/app.hpp"
#include "host/command.hpp"
#include "host/scheme.hpp"

namespace orvane::shell {

// JSON replies longer than this that begin with "{" or "[" are sent as JSON.parse('...'),
// which engines parse faster than an object literal of the same size.
inline constexpr size_t kJsonParseThreshold = 10240;
inline constexpr size_t kJsonParseMaxLength = 1073741822;

// "window.__BRELO_INTERNALS__.runCallback(<id>, <value>)" for a reply evaluated in the page.
std::string run_callback_script(uint32_t id, const std::string& value_expression);
// The value of a reply as a script expression: raw bytes as an array of byte values, long
// object or array JSON through JSON.parse, anything else as its JSON text.
std::string reply_value_expression(const host::Reply& reply);

// Answers a call that came over the ipc scheme with an HTTP response.
std::shared_ptr<host::Responder> make_scheme_responder(
    std::shared_ptr<host::SchemeResponder> target);

// Answers a call that came as a message by evaluating runCallback in the web view, on the main
// thread. A web view that is gone by then gets nothing.
std::shared_ptr<host::Responder> make_script_responder(std::weak_ptr<host::App> app,
                                                       std::string webview_label, uint32_t callback,
                                                       uint32_t error);

// Evaluates a script in a web view from any thread; dropped when the web view is gone.
void evaluate_in_webview(const std::weak_ptr<host::App>& app, const std::string& webview_label,
                         std::string script);

}  // namespace orvane::shell
