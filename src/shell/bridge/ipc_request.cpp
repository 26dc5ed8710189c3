/*
 * Turns a POST to the ipc scheme into a call record in two steps: the head from the path and
 * headers, then the body by its media type. answer_without_call handles OPTIONS preflights and
 * other methods before any head is read. ipc_response adds the CORS headers to every answer. The
 * head checks run in a fixed order and the first failure gives its message; the request headers
 * move into the record only after all of them pass.
 */
#include "shell/bridge/ipc_request.hpp"

#include <charconv>

#include "base/ascii.hpp"
#include "base/strict_json.hpp"
#include "base/utf8.hpp"
#include "shell/bridge/request_path.hpp"

namespace orvane::shell {

namespace {

// A header value is text only when every byte is visible ASCII, a space or a tab.
bool is_text_value(std::string_view value) {
    for (unsigned char c : value) {
        // "abc def" passes; a newline or byte 0x80 fails.
        if ((c < 0x20 || c > 0x7E) && c != '\t') return false;
    }
    return true;
}

bool is_token_char(char c) {
    static constexpr std::string_view specials = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           specials.find(c) != std::string_view::npos;
}

struct MediaType {
    std::string essence;  // "type/subtype", lower case
    std::string text;     // as given, trimmed
};

// type "/" subtype, then parameters; only the essence decides what the body is.
std::optional<MediaType> parse_media_type(std::string_view value) {
    // " Application/JSON ; charset=utf-8 " gives essence "application/json" and text
    // "Application/JSON ; charset=utf-8".
    std::string_view text = trim_blanks(value);
    size_t semi = text.find(';');
    std::string_view essence = trim_blanks(text.substr(0, semi));
    size_t slash = essence.find('/');
    // Needs a non-empty type and subtype around the slash, so "/json" and "text/" fail.
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == essence.size())
        return std::nullopt;
    for (size_t i = 0; i < essence.size(); ++i) {
        // Only the first slash is skipped, so "text/a/b" fails on its second slash.
        if (i != slash && !is_token_char(essence[i])) return std::nullopt;
    }
    while (semi != std::string_view::npos) {
        size_t next = text.find(';', semi + 1);
        std::string_view param = trim_blanks(
            text.substr(semi + 1, next == std::string_view::npos ? next : next - semi - 1));
        size_t eq = param.find('=');
        // Empty parameters between semicolons pass. A non-empty one needs an "=" that is not
        // first, so "a=1" passes while "a" and "=1" fail.
        if (!param.empty() && (eq == std::string_view::npos || eq == 0)) return std::nullopt;
        semi = next;
    }
    return MediaType{ascii_lowercase(essence), std::string(text)};
}

Result<uint32_t> parse_u32(std::string_view text) {
    uint32_t value = 0;
    // A leading digit is required, so empty text, signs and blanks fail. The empty message is
    // replaced by the caller's own.
    if (text.empty() || text.front() < '0' || text.front() > '9') return Error{""};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text fails, as does any value above 4294967295.
    if (ec != std::errc() || end != text.data() + text.size()) return Error{""};
    return value;
}

struct IdHeader {
    const char* name;
    const char* missing;
    const char* not_text;
    const char* not_number;
};

Result<uint32_t> read_id_header(const host::Headers& headers, const IdHeader& h) {
    auto value = headers.get(h.name);
    if (!value) return Error{h.missing};
    if (!is_text_value(*value)) return Error{h.not_text};
    auto id = parse_u32(*value);
    if (!id) return Error{h.not_number};
    return *id;
}

}  // namespace

host::SchemeResponse ipc_response(int status, std::string_view content_type, std::string body) {
    host::SchemeResponse response{status, {}, std::move(body)};
    if (!content_type.empty()) response.headers.set("Content-Type", content_type);
    // Every response allows any origin and exposes the header named by kCorsExposeHeaders.
    response.headers.set("Access-Control-Allow-Origin", "*");
    response.headers.set("Access-Control-Expose-Headers", kCorsExposeHeaders);
    return response;
}

std::optional<host::SchemeResponse> answer_without_call(const host::SchemeRequest& request) {
    if (request.method == "OPTIONS") {
        // A preflight gets status 200 with no body and no content type, and allows any request
        // header.
        auto response = ipc_response(200, "", "");
        response.headers.set("Access-Control-Allow-Headers", "*");
        return response;
    }
    if (request.method != "POST") {
        return ipc_response(405, "text/plain", "only POST and OPTIONS are allowed");
    }
    return std::nullopt;
}

Result<IpcRequestHead> read_ipc_request_head(host::SchemeRequest& request) {
    IpcRequestHead head;
    CallRecord& call = head.call;
    // The command name is the percent-decoded request path, passed through utf8_lossy.
    call.command = utf8_lossy(percent_decode(request_path(request.uri)));

    // With no Content-Type, or one that is not text, the body counts as raw octet-stream bytes.
    std::string essence = "application/octet-stream";
    std::string media_text = essence;
    if (auto value = request.headers.get("Content-Type"); value && is_text_value(*value)) {
        auto media = parse_media_type(*value);
        // A text Content-Type that does not parse fails here, before the key and Origin checks.
        if (!media) return Error{"unknown content type"};
        essence = media->essence;
        media_text = media->text;
    }

    auto key = request.headers.get("Brelo-Invoke-Key");
    if (!key) return Error{"missing Brelo-Invoke-Key header"};
    if (!is_text_value(*key)) return Error{"Brelo invoke key header value must be a string"};
    call.invoke_key = std::string(*key);

    auto origin = request.headers.get("Origin");
    if (!origin) return Error{"missing Origin header"};
    if (!is_text_value(*origin)) return Error{"Origin header value must be a string"};
    // The Origin header becomes the call's page URL.
    auto page_url = parse_url(*origin);
    if (!page_url) return Error{"Origin header is not a valid URL"};
    call.page_url = std::move(*page_url);

    auto callback =
        read_id_header(request.headers, {"Brelo-Callback", "missing Brelo-Callback header",
                                         "Brelo callback header value must be a string",
                                         "Brelo callback header value must be a numeric string"});
    if (!callback) return callback.error();
    call.callback = *callback;
    auto error =
        read_id_header(request.headers, {"Brelo-Error", "missing Brelo-Error header",
                                         "Brelo error header value must be a string",
                                         "Brelo error header value must be a numeric string"});
    if (!error) return error.error();
    call.error = *error;

    // Only JSON and octet-stream are accepted. "text/plain" fails with "content type text/plain is
    // not implemented", and only after both id headers have passed.
    if (essence == "application/json") {
        head.raw = false;
    } else if (essence != "application/octet-stream") {
        return Error{"content type " + media_text + " is not implemented"};
    }
    // The headers are moved out, so the request holds none afterwards.
    call.headers = std::move(request.headers);
    return head;
}

Result<CallBody> read_ipc_body(const IpcRequestHead& head, std::string bytes) {
    // Raw bodies are returned untouched, whatever their content.
    if (head.raw) return CallBody(host::RawBody{std::move(bytes)});
    // Every call without arguments sends "{}".
    if (bytes.empty() || bytes == "{}") return CallBody(nlohmann::json::object());
    auto parsed = parse_json_strict(bytes);
    if (!parsed) return parsed.error();
    return CallBody(std::move(*parsed));
}

}  // namespace orvane::shell
