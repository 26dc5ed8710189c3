/*
 * Takes page calls from two transports, a request to the ipc scheme and a message to the ipc
 * handler, and runs both through the same steps: the key's kind, then admit for the access
 * decision, then dispatch to the named service with a responder tied to the calling document. On
 * the scheme path the body is read only after admission and only when marked. Wrong-key scheme
 * requests get no answer; hold keeps them per document under held_mutex_, bounded in count and
 * bytes, until release gives them up along with the gone documents' pending replies.
 */
#include "shell/bridge/bridge.hpp"

#include <iostream>

#include "base/constant_time.hpp"
#include "base/strict_json.hpp"
#include "base/take_where.hpp"
#include "shell/bridge/ipc_message.hpp"
#include "shell/bridge/ipc_request.hpp"
#include "shell/bridge/page_context.hpp"
#include "shell/bridge/replies.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {

constexpr std::string_view kPluginPrefix = "plugin:";
constexpr const char kBodyNotMarked[] = "the request body was not sent by the page's fetch";

std::string not_allowed(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}

// An empty expected secret matches nothing, not even an empty given key, so a setting left empty
// admits no call.
bool same_secret(std::string_view given, const std::string& expected) {
    return !expected.empty() && equal_in_constant_time(given, expected);
}

}  // namespace

std::string invoke_key_mismatch_line(std::string_view received) {
    return "the invoke key of a bridge request did not match; received a value of " +
           std::to_string(received.size()) + " bytes";
}

// The invoke key is tried first; a key matching neither secret, and any key when both are empty,
// is Wrong.
Bridge::KeyKind Bridge::key_kind(std::string_view key) const {
    if (same_secret(key, settings_.invoke_key)) return KeyKind::Invoke;
    if (same_secret(key, settings_.stand_in_key)) return KeyKind::StandIn;
    return KeyKind::Wrong;
}

bool Bridge::body_key_matches(const host::Headers& headers) const {
    auto mark = headers.get(kBodyKeyHeader);
    return mark && same_secret(*mark, settings_.body_key);
}

void Bridge::handle_scheme_request(host::App& app, host::Webview& webview,
                                   host::SchemeRequest request,
                                   std::shared_ptr<host::SchemeResponder> responder) {
    // A request that answer_without_call answers ends here, before the web view is looked up or
    // any key checked.
    if (auto answer = answer_without_call(request)) return responder->respond(std::move(*answer));
    // The web view must still be known to the app under its label; otherwise the call ends with a
    // 500.
    if (!app.webview(webview.label())) {
        return responder->respond(
            ipc_response(500, "text/plain", "failed to acquire webview reference"));
    }
    auto head = read_ipc_request_head(request);
    if (!head) return responder->respond(ipc_response(500, "text/plain", head.error().message));
    // The document is found before the key check, so both a refusal and a held request are tied to
    // it.
    const PageDocument document = page_document(webview, head->call.headers);
    auto reply = scheme_call_responder(responder, document);
    const KeyKind kind = key_kind(head->call.invoke_key);
    auto scopes = admit(webview, head->call, kind, *reply);
    if (!scopes) {
        // A Wrong key gets no response at all and the request is held; StandIn and denied calls
        // were already refused by admit through the reply.
        if (kind == KeyKind::Wrong)
            hold(document, head->call.headers, request.body.get(), std::move(responder));
        return;
    }

    // Only now is the body asked for, and only one that the page's fetch has marked as text or
    // bytes: the engine cannot give the handler some bodies a page sends (see body_guard.js).
    if (!body_key_matches(head->call.headers))
        return responder->respond(ipc_response(500, "text/plain", kBodyNotMarked));
    // A request without a body reads as empty text rather than failing.
    auto bytes = request.body ? request.body->read() : Result<std::string>(std::string());
    if (!bytes) return responder->respond(ipc_response(500, "text/plain", bytes.error().message));
    auto body = read_ipc_body(*head, std::move(*bytes));
    if (!body) return responder->respond(ipc_response(500, "text/plain", body.error().message));
    head->call.body = std::move(*body);
    dispatch(app, webview, std::move(head->call), std::move(*scopes), std::move(reply));
}

void Bridge::handle_message(host::App& app, host::Webview& webview, std::string message) {
    auto page = parse_url(webview.url());
    if (!page) return;  // no document yet: nothing can have posted
    auto call = read_ipc_message(message, *page);
    // A message that cannot be read is reported only in the page's console, as a JSON string
    // literal; no callback runs.
    if (!call) {
        (void)webview.evaluate_script("console.error(" + json_for_script(call.error().message) +
                                      ")");
        return;
    }
    auto reply = script_call_responder(app.weak_from_this(), page_document(webview, call->headers),
                                       call->callback, call->error);
    // This transport holds nothing: a Wrong key is only logged and the message dropped.
    auto scopes = admit(webview, *call, key_kind(call->invoke_key), *reply);
    if (!scopes) return;
    dispatch(app, webview, std::move(*call), std::move(*scopes), std::move(reply));
}

std::optional<Bridge::Scopes> Bridge::admit(host::Webview& webview, const CallRecord& call,
                                            KeyKind kind, host::CallResponder& responder) {
    const std::string_view key = call.command;
    switch (kind) {
        case KeyKind::Wrong:
            std::cerr << invoke_key_mismatch_line(call.invoke_key) << std::endl;
            return std::nullopt;
        case KeyKind::StandIn:
            // A document that no grant can allow: whatever it asks, the refusal.
            responder.reply(host::Reply::error(not_allowed(key)));
            return std::nullopt;
        case KeyKind::Invoke:
            break;
    }

    // Admitted with no scopes and no access check: any non-plugin key from a local page, and the
    // channel fetch from any page. So "hello" from a local page passes here and dispatch answers
    // "not found", while "plugin:fs|read" always needs a grant.
    const bool plugin = key.starts_with(kPluginPrefix);
    const bool local = is_local_page(call.page_url, settings_.content_address);
    if ((!plugin && local) || key == kChannelFetchCommand) return Scopes{};
    // With no access function set, every call that reaches here is refused.
    auto granted = settings_.access ? settings_.access(key, local, call.page_url,
                                                       webview.window_label(), webview.label())
                                    : std::nullopt;
    if (!granted) {
        responder.reply(host::Reply::error(not_allowed(key)));
        return std::nullopt;
    }
    return std::move(*granted);
}

void Bridge::dispatch(host::App& app, const host::Webview& webview, CallRecord call, Scopes scopes,
                      std::shared_ptr<DocumentResponder> responder) {
    const std::string_view key = call.command;
    if (!key.starts_with(kPluginPrefix)) {
        // The application has no commands of its own.
        return responder->reply(host::Reply::error("Command " + std::string(key) + " not found"));
    }

    // Splits at '|': "plugin:fs|read|x" gives service "fs" and command "read", later parts
    // dropped, and "plugin:fs" gives "fs" with an empty command.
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

    // Until it is answered the call goes with its document.
    pending_->add(responder);
    const PageDocument& document = responder->document();
    host::CommandCall command_call{command,         std::move(call.body),   std::move(call.headers),
                                   webview.label(), webview.window_label(), std::move(scopes),
                                   responder,       document.load,          document.token};
    // The not-found reply names only the command part, without the service.
    if (!service->handle_command(app, command_call)) {
        responder->reply(host::Reply::error("Command " + command + " not found"));
    }
}

void Bridge::hold(const PageDocument& document, const host::Headers& headers,
                  host::SchemeBody* body, std::shared_ptr<host::SchemeResponder> request) {
    // Only a body that the page's fetch has marked may be asked for, even to measure it.
    std::optional<size_t> bytes;
    // Sizing: no body counts 0 bytes; a marked body is measured against the per-page byte limit;
    // an unmarked body, or one that measure gives no size for, is given up at once without being
    // read.
    if (!body) {
        bytes = 0;
    } else if (body_key_matches(headers)) {
        bytes = body->measure(kHeldBodyBytesPerPage);
    }
    if (!bytes) return request->give_up();

    std::vector<std::shared_ptr<host::SchemeResponder>> given_up;
    {
        std::lock_guard lock(held_mutex_);
        // Held requests are grouped by web view label and load; the first hold for a document
        // makes its entry.
        auto& held = held_[{document.webview, document.load}];
        // A page that floods the bridge with wrong keys has only its latest requests held: the
        // engine keeps every pending request, and its body, until the request is ended.
        while (!held.requests.empty() && (held.requests.size() >= kHeldRequestsPerPage ||
                                          held.bytes + *bytes > kHeldBodyBytesPerPage)) {
            held.bytes -= held.requests.front().bytes;
            given_up.push_back(std::move(held.requests.front().request));
            held.requests.pop_front();
        }
        held.requests.push_back({std::move(request), *bytes});
        held.bytes += *bytes;
    }
    // Given-up requests are ended after the lock is released.
    for (const auto& oldest : given_up)
        oldest->give_up();
}

void Bridge::release(const GoneDocuments& gone) {
    std::vector<HeldRequests> released;
    {
        std::lock_guard lock(held_mutex_);
        // Matching entries are moved out under the lock and given up outside it.
        released = take_where(held_, [&](const auto& entry) { return gone(entry.first); });
    }
    for (const auto& document : released) {
        for (const auto& held : document.requests)
            held.request->give_up();
    }
    pending_->abandon(gone);
}

size_t Bridge::held_requests(const std::string& webview_label) const {
    std::lock_guard lock(held_mutex_);
    size_t count = 0;
    // Sums over every load of the web view, since the map key pairs the label with the load.
    for (const auto& [key, held] : held_)
        count += key.first == webview_label ? held.requests.size() : 0;
    return count;
}

size_t Bridge::held_body_bytes(const std::string& webview_label) const {
    std::lock_guard lock(held_mutex_);
    size_t bytes = 0;
    for (const auto& [key, held] : held_)
        bytes += key.first == webview_label ? held.bytes : 0;
    return bytes;
}

}  // namespace orvane::shell
