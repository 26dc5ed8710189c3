#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/url.hpp"
#include "host/headers.hpp"

namespace orvane::update {

inline constexpr const char* kUpdaterUserAgent = "brelo-plugin-updater/2.13.1";

// A server that stops answering costs a bounded wait: connecting (with the TLS handshake) may
// take `connect_timeout`, and a transfer that moves less than one byte a second for
// `stall_time` fails.
struct TransferLimits {
    std::chrono::milliseconds connect_timeout{30'000};
    std::chrono::milliseconds stall_time{60'000};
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
};

// How one GET ended.
struct HttpExchange {
    enum class Failure {
        None,      // a final response arrived; its body was read when the status is 2xx
        Client,    // the client could not be set up
        NoAnswer,  // connection, TLS, protocol or redirect failure: no final response head
        Body,      // the body of a 2xx response could not be read (or was over the limit)
    };
    Failure failure = Failure::None;
    std::string message;  // the client's text, when it failed
    long status = 0;
    std::vector<uint8_t> body;
};

// GET over HTTP/1.1 with the updater's user agent, the given headers, system trust (and the
// extra authority), host-name check, proxies as `choose_proxy` picks them, at most 10
// redirects, and no content decoding. Only a 2xx body is read, up to `body_limit` bytes when
// one is given.
HttpExchange http_get(const Url& url, const host::Headers& headers,
                      const HttpClientSettings& settings,
                      std::optional<size_t> body_limit = std::nullopt);

// The standard reason phrase of a status code, "<unknown status code>" for others.
std::string_view status_reason(long status);

}  // namespace orvane::update
