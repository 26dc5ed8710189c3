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

namespace orvane::shell {

inline constexpr std::string_view kChannelFetchCommand = "plugin:__BRELO_CHANNEL__|fetch";

// Wrong-key requests of one page held unanswered at most; past that the oldest is given up, so
// that the engine lets go of it too.
inline constexpr size_t kHeldRequestsPerPage = 64;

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

    // Releases what is held for the current page of a web view (its page went away).
    void forget_page(const std::string& webview_label);
    size_t held_requests(const std::string& webview_label) const;

  private:
    using Scopes = std::vector<std::optional<uint64_t>>;
    enum class KeyKind { Invoke, StandIn, Wrong };

    // The key, page context and access checks, which need no body. Gives the scopes of an
    // admitted call; nothing when the call was refused (through `responder`) or dropped.
    std::optional<Scopes> admit(host::Webview& webview, const CallRecord& call,
                                host::Responder& responder,
                                std::shared_ptr<host::SchemeResponder> unanswered);
    void dispatch(host::App& app, const std::string& webview_label, const std::string& window_label,
                  CallRecord call, Scopes scopes, std::shared_ptr<host::Responder> responder);
    KeyKind key_kind(std::string_view key) const;
    bool body_key_matches(const host::Headers& headers) const;
    void hold(const std::string& webview_label, std::shared_ptr<host::SchemeResponder> request);

    BridgeSettings settings_;
    mutable std::mutex held_mutex_;
    // Requests with a wrong invoke key are never answered; they are held until their page goes.
    std::map<std::string, std::deque<std::shared_ptr<host::SchemeResponder>>> held_;
};

// The standard-error line for a call with a wrong invoke key. It shows only the received
// value's length: any part of the value could be a part of the expected key.
std::string invoke_key_mismatch_line(std::string_view received);

}  // namespace orvane::shell
