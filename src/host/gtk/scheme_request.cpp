#include "host/gtk/scheme_request.hpp"

#include <libsoup/soup.h>

#include <atomic>

#include "host/gobject_ref.hpp"

namespace orvane::host::gtk {

namespace {

// WebKit objects are released on the main thread only; once the loop has ended the process is
// on its way out and the reference is left to it.
void release_on_main(GRef<WebKitURISchemeRequest>& request,
                     const std::shared_ptr<MainQueue>& queue) {
    if (!request || queue->is_main_thread()) return;
    auto* raw = request.release();
    queue->post([raw] { g_object_unref(raw); });
}

// The body stays with the engine until it is read: asking the engine for a body that refers to
// a page's Blob ends the process inside the engine, so only a handler that has checked the
// request asks. The engine holds the body in memory: reading it waits on no network.
class GtkSchemeBody : public SchemeBody {
  public:
    GtkSchemeBody(WebKitURISchemeRequest* request, std::shared_ptr<MainQueue> queue)
        : request_(retain(request)), queue_(std::move(queue)) {}
    ~GtkSchemeBody() override { release_on_main(request_, queue_); }

    Result<std::string> read() override {
        std::string body;
        if (!read_chunks([&](const char* bytes, size_t n) {
                body.append(bytes, n);
                return true;
            }))
            return Error{"the request body cannot be read"};
        return body;
    }

    std::optional<size_t> measure(size_t limit) override {
        size_t size = 0;
        if (!read_chunks([&](const char*, size_t n) {
                size += n;
                return size <= limit;
            }))
            return std::nullopt;
        return size;
    }

  private:
    // Hands the body to `take` a chunk at a time while it answers true. False when the body
    // cannot be read or `take` stopped.
    template <class Take>
    bool read_chunks(Take take) {
        if (!request_ || !queue_->is_main_thread()) return false;
        // The stream is the request's own (transfer full).
        auto stream = adopt(webkit_uri_scheme_request_get_http_body(request_.get()));
        request_.reset();
        if (!stream) return true;
        char chunk[16384];
        for (;;) {
            GErrorSlot error;
            gssize n = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, error.out());
            if (n < 0) return false;
            if (n == 0) return true;
            if (!take(chunk, static_cast<size_t>(n))) return false;
        }
    }

    GRef<WebKitURISchemeRequest> request_;
    std::shared_ptr<MainQueue> queue_;
};

const char* reason_phrase(int status) {
    const char* phrase = soup_status_get_phrase(static_cast<guint>(status));
    return phrase ? phrase : "";
}

void finish(WebKitURISchemeRequest* request, const SchemeResponse& response) {
    auto bytes = GBytesPtr(g_bytes_new(response.body.data(), response.body.size()));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto answer = adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
    webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status),
                                          reason_phrase(response.status));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers.entries())
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (auto type = response.headers.get("Content-Type")) {
        webkit_uri_scheme_response_set_content_type(answer.get(), std::string(*type).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

class GtkSchemeResponder : public SchemeResponder {
  public:
    GtkSchemeResponder(WebKitURISchemeRequest* request, std::shared_ptr<MainQueue> queue)
        : request_(retain(request)), queue_(std::move(queue)) {}

    ~GtkSchemeResponder() override { release_on_main(request_, queue_); }

    void respond(SchemeResponse response) override {
        if (answered_.exchange(true)) return;
        auto* raw = request_.release();
        bool sent = queue_->run_or_post([raw, response = std::move(response)] {
            auto request = adopt(raw);
            finish(request.get(), response);
        });
        (void)sent;  // not sent: the loop has ended and the request goes with the page
    }

    void give_up() override {
        if (answered_.exchange(true)) return;
        auto* raw = request_.release();
        bool sent = queue_->run_or_post([raw] {
            auto request = adopt(raw);
            GError* error =
                g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was dropped");
            webkit_uri_scheme_request_finish_error(request.get(), error);
            g_error_free(error);
        });
        (void)sent;
    }

  private:
    GRef<WebKitURISchemeRequest> request_;
    std::shared_ptr<MainQueue> queue_;
    std::atomic<bool> answered_{false};
};

}  // namespace

SchemeRequest read_scheme_request(WebKitURISchemeRequest* request,
                                  const std::shared_ptr<MainQueue>& queue) {
    SchemeRequest out;
    out.method = to_string(webkit_uri_scheme_request_get_http_method(request));
    if (out.method.empty()) out.method = "GET";
    out.uri = to_string(webkit_uri_scheme_request_get_uri(request));
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer data) {
                static_cast<Headers*>(data)->add(name, value);
            },
            &out.headers);
    }
    out.body = std::make_shared<GtkSchemeBody>(request, queue);
    return out;
}

std::shared_ptr<SchemeResponder> make_scheme_responder(WebKitURISchemeRequest* request,
                                                       std::shared_ptr<MainQueue> queue) {
    return std::make_shared<GtkSchemeResponder>(request, std::move(queue));
}

}  // namespace orvane::host::gtk
