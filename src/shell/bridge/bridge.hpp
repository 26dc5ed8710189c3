#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/url.hpp"
#include "host/app.hpp"
#include "shell/bridge/call_record.hpp"
#include "shell/bridge/page_document.hpp"
#include "shell/bridge/replies.hpp"

namespace orvane::shell {

inline constexpr std::string_view kChannelFetchCommand = "plugin:__BRELO_CHANNEL__|fetch";

// Wrong-key requests of one document held unanswered at most, and the bytes of their bodies in
// all: past either the oldest are given up, so that the engine lets go of them (and of their
// bodies) too. A request whose body alone is larger, or whose body may not be read, is given up
// at once.
inline constexpr size_t kHeldRequestsPerPage = 64;
inline constexpr size_t kHeldBodyBytesPerPage = 1 << 20;

// The access decision: the scope ids of the grants that matched, or nothing for no access.
using AccessCheck = std::function<std::optional<std::vector<std::optional<uint64_t>>>(
    std::string_view key, bool local, const Url& page, std::string_view window_label,
    std::string_view webview_label)>;

struct BridgeSettings {
    std::string invoke_key;
    // The key that documents of origins no grant can allow carry instead: its calls are only
    // ever refused.
    std::string stand_in_key;
    // The mark of a request body that the page's own fetch has read into bytes; a body without
    // it is never read.
    std::string body_key;
    Url content_address;
    AccessCheck access;
};

// The native side of the page bridge: both transports, the invoke-key and access checks, and
// the dispatch to services.
class Bridge {
  public:
    explicit Bridge(BridgeSettings settings) : settings_(std::move(settings)) {}

    // Transport A: a request to the ipc scheme.
    void handle_scheme_request(host::App& app, host::Webview& webview, host::SchemeRequest request,
                               std::shared_ptr<host::SchemeResponder> responder);
    // Transport B: a message to the ipc message handler.
    void handle_message(host::App& app, host::Webview& webview, std::string message);

    // What documents that have gone held goes: their held requests, and their calls in flight,
    // whose replies will reach nothing.
    void release(const GoneDocuments& gone);
    size_t held_requests(const std::string& webview_label) const;
    size_t held_body_bytes(const std::string& webview_label) const;
    size_t calls_in_flight(const std::string& webview_label) const {
        return pending_->size(webview_label);
    }

  private:
    using Scopes = std::vector<std::optional<uint64_t>>;
    enum class KeyKind { Invoke, StandIn, Wrong };
    // A wrong-key request, unanswered, and the bytes of its body.
    struct Held {
        std::shared_ptr<host::SchemeResponder> request;
        size_t bytes = 0;
    };
    struct HeldRequests {
        std::deque<Held> requests;
        size_t bytes = 0;
    };

    // The key (its kind, found once by the caller), page context and access checks, which need
    // no body. Gives the scopes of an admitted call; nothing when the call was refused (through
    // `responder`) or dropped.
    std::optional<Scopes> admit(host::Webview& webview, const CallRecord& call, KeyKind kind,
                                host::CallResponder& responder);
    void dispatch(host::App& app, const host::Webview& webview, CallRecord call, Scopes scopes,
                  std::shared_ptr<DocumentResponder> responder);
    KeyKind key_kind(std::string_view key) const;
    bool body_key_matches(const host::Headers& headers) const;
    void hold(const PageDocument& document, const host::Headers& headers, host::SchemeBody* body,
              std::shared_ptr<host::SchemeResponder> request);

    BridgeSettings settings_;
    std::shared_ptr<PendingReplies> pending_ = std::make_shared<PendingReplies>();
    mutable std::mutex held_mutex_;
    // Requests with a wrong invoke key are never answered; they are held until their document
    // goes.
    std::map<DocumentKey, HeldRequests> held_;
};

// The standard-error line for a call with a wrong invoke key. It shows only the received
// value's length: any part of the value could be a part of the expected key.
std::string invoke_key_mismatch_line(std::string_view received);

}  // namespace orvane::shell
