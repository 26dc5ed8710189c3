/*
 * Performs blocking HTTP GET requests with libcurl and names HTTP status codes. http_get sets up
 * one easy handle per call with protocol, redirect, TLS, timeout, proxy and header options. It
 * collects a 2xx body into a Transfer through on_body and sorts the outcome into HttpExchange's
 * failure kinds. An extra certificate authority file is appended to the system bundle rather than
 * replacing it.
 */
#include "update/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "update/proxy_settings.hpp"

namespace orvane::update {

namespace {

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

void global_init() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it a single time for the whole
    // process, however many threads call http_get.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nothing; trust_bundle treats that as failure for the
    // extra file but as empty for the system one.
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The system's authorities followed by the extra one, as one PEM text: adding to the system's
// trust rather than replacing it.
std::optional<std::string> trust_bundle(const std::filesystem::path& extra) {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // The library's built-in bundle path is preferred; the fixed path is used only when the
    // library reports none.
    const char* system = info && info->cainfo ? info->cainfo : "/etc/ssl/certs/ca-certificates.crt";
    auto extra_pem = read_file(extra);
    if (!extra_pem) return std::nullopt;
    // An unreadable system bundle leaves only the extra authority. The newline keeps the two PEM
    // texts apart when the first lacks a trailing newline.
    std::string bundle = read_file(system).value_or("");
    bundle += "\n";
    bundle += *extra_pem;
    return bundle;
}

// The most reserved up front when no body limit is given, however large the announced length.
constexpr size_t kReserveCap = 256 * 1024 * 1024;

// State that http_get and on_body share through CURLOPT_WRITEDATA: the handle for reading the
// status, the optional limit, the collected body, and flags telling why on_body stopped the
// transfer.
struct Transfer {
    CURL* curl = nullptr;
    std::optional<size_t> body_limit;
    std::vector<uint8_t> body;
    bool refused_status = false;  // a non-2xx body we chose not to read
    bool over_limit = false;
};

// Returning fewer bytes than were given makes libcurl abort with a write error; the two flags tell
// http_get which reason applied.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // A non-2xx body is refused at its first chunk, so none of it is kept.
    if (status < 200 || status > 299) {
        t->refused_status = true;
        return 0;
    }
    const size_t n = size * count;
    // Checked before appending: with a limit of 100 and 90 bytes held, a 20-byte chunk is refused
    // whole rather than cut to 10.
    if (t->body_limit && t->body.size() + n > *t->body_limit) {
        t->over_limit = true;
        return 0;
    }
    if (t->body.empty()) {
        // Room for the announced length at once, within reason: the header may lie.
        curl_off_t announced = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        size_t cap = t->body_limit.value_or(kReserveCap);
        // Reserved once, at the first chunk, and never beyond the limit or kReserveCap: an
        // announced 1 GiB with no limit reserves 256 MiB.
        if (announced > 0) t->body.reserve(std::min(static_cast<size_t>(announced), cap));
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

}  // namespace

HttpExchange http_get(const Url& url, const host::Headers& headers,
                      const HttpClientSettings& settings, std::optional<size_t> body_limit) {
    global_init();
    HttpExchange exchange;
    auto client_failure = [&](std::string message) {
        exchange.failure = HttpExchange::Failure::Client;
        exchange.message = std::move(message);
        return exchange;
    };

    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) return client_failure("failed to create the HTTP client");
    CURL* c = curl.get();
    // libcurl writes its detailed failure text here, so the buffer must outlive curl_easy_perform.
    char error_buffer[CURL_ERROR_SIZE] = {};
    Transfer transfer{c, body_limit, {}, false, false};

    const std::string href = url.href();
    const char* protocols = settings.allow_plain_http ? "http,https" : "https";
    curl_easy_setopt(c, CURLOPT_URL, href.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects are held to the same protocols as the first request, so an https request never
    // follows a redirect to plain http unless plain http is allowed.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUpdaterUserAgent);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which matters when several threads make
    // requests.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.options.limits.connect_timeout.count()));
    // Together these abort a transfer once less than 1 byte a second arrives over the stall time.
    // That time is rounded up to whole seconds and is never under 1: 1500 ms becomes 2 s.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(
        c, CURLOPT_LOW_SPEED_TIME,
        static_cast<long>(std::max<int64_t>(
            1,
            std::chrono::ceil<std::chrono::seconds>(settings.options.limits.stall_time).count())));
    if (settings.options.timeout) {
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(settings.options.timeout->count()));
    }

    std::string trust;
    if (settings.options.ca_file) {
        auto bundle = trust_bundle(*settings.options.ca_file);
        if (!bundle) {
            return client_failure("failed to read the certificate authority file " +
                                  settings.options.ca_file->string());
        }
        trust = std::move(*bundle);
        // With NOCOPY libcurl reads `trust`'s buffer in place, which is why `trust` lives outside
        // this block until the request is done.
        curl_blob blob{trust.data(), trust.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }

    const ProxyChoice proxy = choose_proxy(url, settings.options.no_proxy, settings.options.proxy,
                                           process_environment, system_proxy_for);
    // Setting the proxy option explicitly, an empty text included, overrides libcurl's own reading
    // of proxy environment variables.
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, proxy.no_proxy.c_str());

    curl_slist* lines = nullptr;
    for (const auto& [name, value] : headers.entries()) {
        // "Name;" is how the client sends a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        lines = curl_slist_append(lines, line.c_str());
    }
    // Owns the list so that it is freed on every return, after curl_easy_perform has used it.
    std::unique_ptr<curl_slist, SlistFree> header_list(lines);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lines);

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &exchange.status);
    const bool success = exchange.status >= 200 && exchange.status <= 299;
    // A refused non-2xx body is not a failure: the status is returned with an empty body.
    if (code == CURLE_OK || transfer.refused_status) {
        exchange.body = std::move(transfer.body);
        return exchange;
    }
    // An over-limit abort shows up as a write error from libcurl, so this flag is tested before
    // the generic text is taken.
    if (transfer.over_limit) {
        exchange.failure = HttpExchange::Failure::Body;
        exchange.message =
            "the response body is larger than " + std::to_string(*body_limit) + " bytes";
        return exchange;
    }
    // The outcome is sorted by the status seen. A 2xx means the body broke off. 400 and above
    // returns the status with no failure and no text. Anything else, 0, 1xx and 3xx included,
    // counts as no final answer, and its status is reset to 0.
    exchange.message = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
    if (success) {
        exchange.failure = HttpExchange::Failure::Body;
        exchange.message = "error reading the response body: " + exchange.message;
    } else if (exchange.status >= 400) {
        // A final error status arrived before the failure: it is dropped like any other.
        exchange.message.clear();
    } else {
        exchange.failure = HttpExchange::Failure::NoAnswer;
        exchange.status = 0;
    }
    return exchange;
}

// Standard reason phrases for registered codes; any other code gets a fixed placeholder text.
std::string_view status_reason(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "Switching Protocols";
        case 102:
            return "Processing";
        case 103:
            return "Early Hints";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 205:
            return "Reset Content";
        case 206:
            return "Partial Content";
        case 207:
            return "Multi-Status";
        case 208:
            return "Already Reported";
        case 226:
            return "IM Used";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 305:
            return "Use Proxy";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 406:
            return "Not Acceptable";
        case 407:
            return "Proxy Authentication Required";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 417:
            return "Expectation Failed";
        case 418:
            return "I'm a teapot";
        case 421:
            return "Misdirected Request";
        case 422:
            return "Unprocessable Entity";
        case 423:
            return "Locked";
        case 424:
            return "Failed Dependency";
        case 426:
            return "Upgrade Required";
        case 428:
            return "Precondition Required";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 451:
            return "Unavailable For Legal Reasons";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        case 506:
            return "Variant Also Negotiates";
        case 507:
            return "Insufficient Storage";
        case 508:
            return "Loop Detected";
        case 510:
            return "Not Extended";
        case 511:
            return "Network Authentication Required";
        default:
            return "<unknown status code>";
    }
}

}  // namespace orvane::update
