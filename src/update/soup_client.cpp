// The updater's HTTP client on libsoup 3: a session of its own per exchange, on a main context
// of its own that the calling worker thread iterates until the exchange is over.
#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "host/gobject_ref.hpp"
#include "update/async_step.hpp"
#include "update/http_client.hpp"
#include "update/proxy_resolver.hpp"
#include "update/redirect.hpp"
#include "update/transfer_watchdog.hpp"

namespace orvane::update {

namespace {

using Clock = TransferWatchdog::Clock;
using host::GRef;

// Ten redirects are followed; the eleventh redirect answer fails the exchange.
constexpr int kMaxRedirects = 10;
// Each body read asks for at most 64 KiB into one reused buffer.
constexpr size_t kChunkSize = 64 * 1024;
// How long a step is still awaited once the watchdog has cancelled it: the library's own
// cancellation error is the tidier end, but the wait does not depend on it.
constexpr auto kCancelGrace = std::chrono::seconds(1);

struct UriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// Takes ownership of the GError and frees it; a null error gives a fixed text.
std::string error_text(GError* error) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// Pushed as the thread's default for the length of the exchange, so that the session and its
// sources live on it; drained and released afterwards. Sources still attached when it goes
// (a step given up on) are destroyed with it and never run.
class OwnContext {
  public:
    OwnContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
    ~OwnContext() {
        // Dispatches whatever is already pending, without blocking, before the context is popped
        // and released.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    OwnContext(const OwnContext&) = delete;
    OwnContext& operator=(const OwnContext&) = delete;
    GMainContext* get() const { return context_; }

  private:
    GMainContext* context_;
};

// Cancels the exchange and closes its connections when the watchdog says it is overdue, and
// keeps the reason.
struct Guard {
    Guard(TransferWatchdog dog, GCancellable* cancel) : watchdog(dog), cancellable(cancel) {}

    TransferWatchdog watchdog;
    GCancellable* cancellable;
    // Set in set_up so that a firing watchdog can also abort open connections; null until then.
    SoupSession* session = nullptr;
    // Set on the first overdue tick and never cleared, so later ticks do nothing.
    std::optional<std::string> reason;
    Clock::time_point fired{};

    // Runs on the exchange's own context at the watchdog's tick interval. It always returns
    // CONTINUE because run destroys the source itself.
    static gboolean on_tick(gpointer self) {
        auto* guard = static_cast<Guard*>(self);
        if (!guard->reason) {
            const auto now = Clock::now();
            guard->reason = guard->watchdog.overdue(now);
            if (guard->reason) {
                guard->fired = now;
                g_cancellable_cancel(guard->cancellable);
                if (guard->session) soup_session_abort(guard->session);
            }
        }
        return G_SOURCE_CONTINUE;
    }
    static void on_wrote_headers(SoupMessage*, gpointer self) {
        // Tells the watchdog the moment the request headers have been written.
        static_cast<Guard*>(self)->watchdog.request_sent(Clock::now());
    }
    // A step is no longer awaited once the watchdog fired and the grace has passed.
    bool gave_up() const { return reason && Clock::now() - fired >= kCancelGrace; }
};

// Only HTTP/1.1 is offered: libsoup's HTTP/2 client does not end a request on its cancel
// before the response head, so a server that chose it could hold the wait for ever.
void offer_http1_only(SoupMessage*, GSocketClientEvent event, GIOStream* connection, gpointer) {
    // Acts only at the TLS handshake step, so plain http connections are left as they are.
    if (event != G_SOCKET_CLIENT_TLS_HANDSHAKING || !G_IS_TLS_CONNECTION(connection)) return;
    const gchar* const protocols[] = {"http/1.1", nullptr};
    g_tls_connection_set_advertised_protocols(G_TLS_CONNECTION(connection), protocols);
}

// The extra authority vouches for a server certificate that the system's trust refused.
struct ExtraTrust {
    GRef<GTlsCertificate> authority;
    GRef<GSocketConnectable> identity;

    static gboolean on_accept_certificate(SoupMessage*, GTlsCertificate* certificate,
                                          GTlsCertificateFlags, gpointer self) {
        auto* trust = static_cast<ExtraTrust*>(self);
        // Accepts only a certificate that verifies against the extra authority for the host of the
        // current request; returning FALSE keeps libsoup's rejection.
        return certificate && trust->identity &&
               g_tls_certificate_verify(certificate, trust->identity.get(),
                                        trust->authority.get()) == 0;
    }
};

std::string bare_host(const Url& url) {
    const std::string& host = url.host;
    // IPv6 literals arrive bracketed, so [::1] becomes ::1 before it is used as a network address.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

class Exchange {
  public:
    // Member order matters here. context_ becomes the thread default before any GObject is made,
    // and cancellable_ exists before guard_ takes its pointer.
    Exchange(const HttpClientSettings& settings, BodySink& sink)
        : settings_(settings),
          sink_(sink),
          cancellable_(g_cancellable_new()),
          guard_(TransferWatchdog(settings.options.limits, time_limit(settings), Clock::now(),
                                  settings.length_deadline),
                 cancellable_.get()) {}

    HttpExchange run(const Url& first, const host::Headers& headers) {
        if (auto failure = set_up()) return *failure;
        // The timer lives on the exchange's context, so the watchdog is polled only while that
        // context is iterated during a wait.
        GSource* tick = g_timeout_source_new(static_cast<guint>(guard_.watchdog.tick().count()));
        g_source_set_callback(tick, Guard::on_tick, &guard_, nullptr);
        g_source_attach(tick, context_.get());
        HttpExchange result = follow(first, headers);
        g_source_destroy(tick);
        g_source_unref(tick);
        // Aborting after the tick is gone closes any connection the session still holds, whatever
        // the result.
        soup_session_abort(session_.get());
        return result;
    }

  private:
    static std::optional<std::chrono::milliseconds> time_limit(const HttpClientSettings& s) {
        auto limit = s.deadline;
        // The tighter limit wins: a 30 s deadline and a 10 s timeout give 10 s, and either one
        // alone is used as is.
        if (s.options.timeout && (!limit || *s.options.timeout < *limit)) limit = s.options.timeout;
        return limit;
    }

    // Also builds successful results: Failure::None with an empty message carries only the status.
    static HttpExchange failed(HttpExchange::Failure failure, std::string message,
                               long status = 0) {
        HttpExchange exchange;
        exchange.failure = failure;
        exchange.message = std::move(message);
        exchange.status = status;
        return exchange;
    }

    std::optional<HttpExchange> set_up() {
        session_.reset(soup_session_new());
        guard_.session = session_.get();
        // Bodies are read as sent: no Accept-Encoding, no decoding.
        soup_session_remove_feature_by_type(session_.get(), SOUP_TYPE_CONTENT_DECODER);
        soup_session_set_user_agent(session_.get(), kUpdaterUserAgent);
        if (settings_.options.ca_file) {
            GError* error = nullptr;
            trust_.authority.reset(
                g_tls_certificate_new_from_file(settings_.options.ca_file->c_str(), &error));
            // A certificate authority file that cannot be read fails the exchange before any
            // request is sent.
            if (!trust_.authority) {
                return failed(HttpExchange::Failure::Client,
                              "failed to read the certificate authority file " +
                                  settings_.options.ca_file->string() + ": " + error_text(error));
            }
        }
        return std::nullopt;
    }

    std::function<bool()> gave_up() const {
        // The function captures this, so it must not outlive the exchange; a fresh one is passed
        // to each wait.
        return [this] { return guard_.gave_up(); };
    }

    bool scheme_allowed(const Url& url) const {
        // Checked on every hop, so a redirect from https to http is refused unless plain http is
        // allowed.
        return url.scheme == "https" || (settings_.allow_plain_http && url.scheme == "http");
    }

    HttpExchange follow(Url url, const host::Headers& headers) {
        for (int redirects = 0;; ++redirects) {
            if (!scheme_allowed(url)) {
                return failed(HttpExchange::Failure::NoAnswer,
                              "refused to request " + url.href() + ": only https is allowed");
            }
            GRef<GInputStream> stream;
            GRef<SoupMessage> message;
            // The handlers point into this exchange; the session may keep the message longer.
            struct Detach {
                GRef<SoupMessage>& message;
                Exchange* self;
                ~Detach() {
                    // A send that failed before creating the message leaves nothing to detach.
                    if (!message) return;
                    g_signal_handlers_disconnect_by_data(message.get(), &self->guard_);
                    g_signal_handlers_disconnect_by_data(message.get(), &self->trust_);
                }
            } detach{message, this};
            // detach is declared after message, so it is destroyed first and disconnects the
            // handlers while message is still alive.
            if (auto failure = send(url, headers, message, stream)) return *failure;
            const long status = soup_message_get_status(message.get());
            SoupMessageHeaders* response = soup_message_get_response_headers(message.get());
            const char* location = soup_message_headers_get_one(response, "Location");
            // A redirect status without a Location falls through and is treated like any other
            // non-2xx answer.
            if (is_redirect_status(status) && location) {
                // The redirect's body is discarded unread.
                g_input_stream_close(stream.get(), nullptr, nullptr);
                if (redirects == kMaxRedirects) {
                    return failed(
                        HttpExchange::Failure::NoAnswer,
                        "too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
                }
                // A relative Location is read against the current hop's address.
                auto target = redirect_target(url, location);
                if (!target) return failed(HttpExchange::Failure::NoAnswer, target.error().message);
                url = std::move(*target);
                continue;
            }
            // A non-2xx answer is returned as Failure::None with its status and no body read,
            // leaving its meaning to the caller.
            if (status < 200 || status > 299) {
                g_input_stream_close(stream.get(), nullptr, nullptr);
                return failed(HttpExchange::Failure::None, "", status);
            }
            return read_body(stream.get(), response, status);
        }
    }

    std::optional<HttpExchange> send(const Url& url, const host::Headers& headers,
                                     GRef<SoupMessage>& message, GRef<GInputStream>& stream) {
        const std::string href = url.href();
        GError* error = nullptr;
        std::unique_ptr<GUri, UriUnref> uri(
            g_uri_parse(href.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error));
        if (!uri) {
            return failed(HttpExchange::Failure::NoAnswer,
                          "cannot request " + href + ": " + error_text(error));
        }
        // The proxy is chosen again for each hop, since a redirect can lead to a host with
        // different proxy rules.
        GRef<GProxyResolver> proxy(proxy_resolver_for(
            choose_proxy(url, settings_.options.no_proxy, settings_.options.proxy,
                         process_environment, system_proxy_for)));
        soup_session_set_proxy_resolver(session_.get(), proxy.get());

        message.reset(soup_message_new_from_uri("GET", uri.get()));
        // libsoup must not follow redirects itself, so that every hop goes through the scheme
        // check and the redirect count in follow.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        SoupMessageHeaders* request = soup_message_get_request_headers(message.get());
        for (const auto& [name, value] : headers.entries())
            soup_message_headers_append(request, name.c_str(), value.c_str());
        g_signal_connect(message.get(), "network-event", G_CALLBACK(offer_http1_only), nullptr);
        g_signal_connect(message.get(), "wrote-headers", G_CALLBACK(Guard::on_wrote_headers),
                         &guard_);
        if (trust_.authority) {
            const std::string host = bare_host(url);
            trust_.identity.reset(
                g_network_address_new(host.c_str(), url.effective_port().value_or(443)));
            g_signal_connect(message.get(), "accept-certificate",
                             G_CALLBACK(ExtraTrust::on_accept_certificate), &trust_);
        }

        // Marks the start of the connect phase for the watchdog on each hop.
        guard_.watchdog.connecting(Clock::now());
        AsyncStep sent;
        soup_session_send_async(session_.get(), message.get(), G_PRIORITY_DEFAULT,
                                cancellable_.get(), AsyncStep::done, sent.data());
        // When the wait returns nothing, the watchdog's reason becomes the message.
        GAsyncResult* answered = sent.wait(context_.get(), gave_up());
        if (!answered) {
            return failed(HttpExchange::Failure::NoAnswer,
                          "error sending request for url (" + href + "): " + *guard_.reason);
        }
        stream.reset(soup_session_send_finish(session_.get(), answered, &error));
        if (!stream) {
            std::string text = error_text(error);
            return failed(HttpExchange::Failure::NoAnswer,
                          "error sending request for url (" + href +
                              "): " + (guard_.reason ? *guard_.reason : text));
        }
        return std::nullopt;
    }

    HttpExchange read_body(GInputStream* stream, SoupMessageHeaders* response, long status) {
        std::optional<uint64_t> announced;
        // Only Content-Length framing gives an announced size; chunked or close-delimited bodies
        // leave it empty.
        if (soup_message_headers_get_encoding(response) == SOUP_ENCODING_CONTENT_LENGTH) {
            announced = static_cast<uint64_t>(soup_message_headers_get_content_length(response));
        }
        // The sink learns the announced size before any byte arrives and can refuse the body
        // before reading starts.
        if (auto s = sink_.expect(announced); !s) {
            g_input_stream_close(stream, nullptr, nullptr);
            return failed(HttpExchange::Failure::Sink, s.error().message, status);
        }
        guard_.watchdog.body_started(Clock::now(), announced);
        std::vector<uint8_t> chunk(kChunkSize);
        uint64_t received = 0;
        for (;;) {
            AsyncStep read;
            g_input_stream_read_async(stream, chunk.data(), chunk.size(), G_PRIORITY_DEFAULT,
                                      cancellable_.get(), AsyncStep::done, read.data());
            GAsyncResult* arrived = read.wait(context_.get(), gave_up());
            if (!arrived) {
                return failed(HttpExchange::Failure::Body,
                              "error reading the response body: " + *guard_.reason, status);
            }
            GError* error = nullptr;
            const gssize n = g_input_stream_read_finish(stream, arrived, &error);
            if (n < 0) {
                std::string text = error_text(error);
                return failed(
                    HttpExchange::Failure::Body,
                    "error reading the response body: " + (guard_.reason ? *guard_.reason : text),
                    status);
            }
            // A read of zero bytes marks the end of the stream.
            if (n == 0) break;
            received += static_cast<uint64_t>(n);
            guard_.watchdog.received(static_cast<uint64_t>(n), Clock::now());
            // Each chunk goes to the sink as soon as it is read, and a sink error stops the
            // reading.
            if (auto s = sink_.write({chunk.data(), static_cast<size_t>(n)}); !s) {
                g_input_stream_close(stream, nullptr, nullptr);
                return failed(HttpExchange::Failure::Sink, s.error().message, status);
            }
        }
        g_input_stream_close(stream, nullptr, nullptr);
        // A connection closed early ends the stream like a complete body would.
        if (announced && received < *announced) {
            return failed(HttpExchange::Failure::Body,
                          "error reading the response body: it ended after " +
                              std::to_string(received) + " of " + std::to_string(*announced) +
                              " bytes",
                          status);
        }
        // The body lives in the sink, so success is the status with no failure set.
        return failed(HttpExchange::Failure::None, "", status);
    }

    const HttpClientSettings& settings_;
    BodySink& sink_;
    // Declared before the GObject members, so it is destroyed after them and drains the context
    // once the session and messages are released.
    OwnContext context_;
    GRef<GCancellable> cancellable_;
    Guard guard_;
    ExtraTrust trust_;
    GRef<SoupSession> session_;
};

}  // namespace

HttpExchange http_get(const Url& url, const host::Headers& headers,
                      const HttpClientSettings& settings, BodySink& body) {
    // Each call builds a fresh Exchange with its own context and session, all torn down before it
    // returns.
    Exchange exchange(settings, body);
    return exchange.run(url, headers);
}

}  // namespace orvane::update
