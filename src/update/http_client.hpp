#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"
#include "host/headers.hpp"

namespace orvane::update {

inline constexpr const char* kUpdaterUserAgent = "brelo-plugin-updater/2.13.1";

// A server that stops answering, or answers at a trickle, costs a bounded wait. Connecting
// (with the proxy and the TLS handshake) may take `connect_timeout`; the response head must
// follow the request within `progress_window`; and a body fails as soon as fewer than
// `progress_bytes` arrived in the last `progress_window`. The manifest, read whole into
// memory, must be complete within `manifest_time`. The archive download as a whole must be
// complete within `download_base` and its announced length at `download_rate` bytes a second,
// or within `download_ceiling` when no length is announced.
struct TransferLimits {
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds progress_window{30'000};
    uint64_t progress_bytes = 1024;
    std::chrono::milliseconds manifest_time{180'000};
    std::chrono::milliseconds download_base{60'000};
    uint64_t download_rate = 32 * 1024;
    std::chrono::milliseconds download_ceiling{7'200'000};
};

// How the updater's HTTP clients are made; the checker hands it on to the offer.
struct ClientOptions {
    bool no_proxy = false;
    std::optional<Url> proxy;
    std::optional<std::chrono::milliseconds> timeout;  // bounds the whole request
    // Trusted in addition to the system's certificate authorities.
    std::optional<std::filesystem::path> ca_file;
    TransferLimits limits;
};

struct HttpClientSettings {
    ClientOptions options;
    // Plain http for the request and its redirects; https only otherwise.
    bool allow_plain_http = false;
    // The whole exchange, redirects and body included, within this time.
    std::optional<std::chrono::milliseconds> deadline;
    // And within the download's time for the length the response announces (or does not).
    bool length_deadline = false;
};

// Where the body of a 2xx answer goes, chunk by chunk, as it arrives.
class BodySink {
  public:
    virtual ~BodySink() = default;
    // Before the first chunk: the length the server announced, if it did.
    virtual Status expect(std::optional<uint64_t> length) = 0;
    virtual Status write(std::span<const uint8_t> chunk) = 0;
};

// How one GET ended.
struct HttpExchange {
    enum class Failure {
        None,      // a final response arrived; its body went to the sink when the status is 2xx
        Client,    // the client could not be set up
        NoAnswer,  // connection, TLS, protocol or redirect failure: no final response head
        Body,      // the body of a 2xx response broke off or stalled
        Sink,      // the sink refused the body (`message` is its error)
    };
    Failure failure = Failure::None;
    std::string message;  // the client's (or the sink's) text, when it failed
    long status = 0;
};

// GET over HTTP/1.1, the only protocol offered, with the updater's user agent, the given
// headers, system trust (and the extra authority), host-name check, proxies as `choose_proxy`
// picks them, at most 10 redirects (each to https unless plain http is allowed), no content
// decoding, and the transfer limits. Only a 2xx body is read. Blocks the calling thread; the
// client lives on a main context of its own for the length of the call, and nothing of it
// outlives the call: once a limit is passed the wait ends and the connection is closed,
// whatever the library makes of the cancel.
HttpExchange http_get(const Url& url, const host::Headers& headers,
                      const HttpClientSettings& settings, BodySink& body);

}  // namespace orvane::update
