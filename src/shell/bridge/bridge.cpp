#include "shell/bridge/bridge.hpp"

#include <sodium.h>

#include <iostream>

#include "base/strict_json.hpp"
#include "shell/bridge/ipc_message.hpp"
#include "shell/bridge/ipc_request.hpp"
#include "shell/bridge/page_context.hpp"
#include "shell/bridge/replies.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {

constexpr size_t kShownKeyLength = 64;
constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_allowed(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

}  // namespace

std::string invoke_key_mismatch_line(std::string_view received) {
    std::string shown(received.substr(0, kShownKeyLength));
    std::string line =
        "the invoke key of a bridge request did not match; received " + dump_json(shown);
    if (received.size() > kShownKeyLength) line += " (cut)";
    return line;
}

bool Bridge::key_matches(std::string_view key) const {
    const std::string& expected = settings_.invoke_key;
    return key.size() == expected.size() &&
           sodium_memcmp(key.data(), expected.data(), expected.size()) == 0;
}

void Bridge::handle_scheme_request(host::App& app, host::Webview& webview,
                                   host::SchemeRequest request,
                                   std::shared_ptr<host::SchemeResponder> responder) {
    if (auto answer = answer_without_call(request)) return responder->respond(std::move(*answer));
    if (!app.webview(webview.label())) {
        return responder->respond(
            ipc_response(500, "text/plain", "failed to acquire webview reference"));
    }
    auto call = read_ipc_request(request);
    if (!call) return responder->respond(ipc_response(500, "text/plain", call.error().message));
    auto reply = make_scheme_responder(responder);
    handle_call(app, webview, std::move(*call), std::move(reply), std::move(responder));
}

void Bridge::handle_message(host::App& app, host::Webview& webview, std::string message) {
    auto page = parse_url(webview.url());
    if (!page) return;  // no document yet: nothing can have posted
    auto call = read_ipc_message(message, *page);
    if (!call) {
        (void)webview.evaluate_script("console.error(" + json_for_script(call.error().message) +
                                      ")");
        return;
    }
    auto reply =
        make_script_responder(app.weak_from_this(), webview.label(), call->callback, call->error);
    handle_call(app, webview, std::move(*call), std::move(reply), nullptr);
}

void Bridge::handle_call(host::App& app, host::Webview& webview, CallRecord call,
                         std::shared_ptr<host::Responder> responder,
                         std::shared_ptr<host::SchemeResponder> unanswered) {
    if (!key_matches(call.invoke_key)) {
        std::cerr << invoke_key_mismatch_line(call.invoke_key) << std::endl;
        if (unanswered) {
            std::lock_guard lock(held_mutex_);
            held_[webview.label()].push_back(std::move(unanswered));
        }
        return;
    }

    const std::string_view key = call.command;
    const bool plugin = key.starts_with(kPluginPrefix);
    const bool local = is_local_page(call.page_url, settings_.content_address);
    const std::string& window_label = webview.window_label();

    std::vector<std::optional<uint64_t>> scopes;
    const bool exempt = (!plugin && local) || key == kChannelFetchCommand;
    if (!exempt) {
        auto granted = settings_.access ? settings_.access(key, local, call.page_url, window_label,
                                                           webview.label())
                                        : std::nullopt;
        if (!granted) return responder->reply(host::Reply::error(not_allowed(key)));
        scopes = std::move(*granted);
    }

    if (!plugin) {
        // The application has no commands of its own.
        return responder->reply(host::Reply::error("Command " + std::string(key) + " not found"));
    }

    std::string_view rest = key.substr(kPluginPrefix.size());
    size_t bar = rest.find('|');
    std::string service_name(rest.substr(0, bar));
    std::string command;
    if (bar != std::string_view::npos) {
        std::string_view after = rest.substr(bar + 1);
        command = std::string(after.substr(0, after.find('|')));
    }

    auto service = app.service(service_name);
    if (!service)
        return responder->reply(host::Reply::error("plugin " + service_name + " not found"));

    host::CommandCall command_call{command,         std::move(call.body), std::move(call.headers),
                                   webview.label(), window_label,         std::move(scopes),
                                   responder};
    if (!service->handle_command(app, command_call)) {
        responder->reply(host::Reply::error("Command " + command + " not found"));
    }
}

void Bridge::forget_page(const std::string& webview_label) {
    std::vector<std::shared_ptr<host::SchemeResponder>> released;
    {
        std::lock_guard lock(held_mutex_);
        auto it = held_.find(webview_label);
        if (it == held_.end()) return;
        released.swap(it->second);
        held_.erase(it);
    }
}

size_t Bridge::held_requests(const std::string& webview_label) const {
    std::lock_guard lock(held_mutex_);
    auto it = held_.find(webview_label);
    return it == held_.end() ? 0 : it->second.size();
}

}  // namespace orvane::shell
