#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/result.hpp"
#include "host/scheme.hpp"
#include "shell/bridge/call_record.hpp"

namespace orvane::shell {

inline constexpr const char kCorsExposeHeaders[] = "Brelo-Response";

// The answer to a request that does not carry a call (OPTIONS, a wrong method), if it is one.
std::optional<host::SchemeResponse> answer_without_call(const host::SchemeRequest& request);

// The header that marks a body the page's own fetch has read into bytes (see body_guard.js).
inline constexpr const char kBodyKeyHeader[] = "Brelo-Body-Key";

// What a POST to the ipc scheme says before its body is read: the call record without its
// body, and the body's media type.
struct IpcRequestHead {
    CallRecord call;
    bool raw = true;  // the body is raw bytes; else JSON
};

// Reads the headers of a POST to the ipc scheme, in the order of the checks; the first that
// fails gives its message, which the caller answers with status 500. Reads no body. The
// headers move into the call record once every check has passed.
Result<IpcRequestHead> read_ipc_request_head(host::SchemeRequest& request);

// The body of the call by its media type: raw bytes as they are, JSON parsed (an empty body
// is an empty object). A JSON text that does not parse gives the reader's message.
Result<CallBody> read_ipc_body(const IpcRequestHead& head, std::string bytes);

// A response of the ipc scheme with the headers every one of them carries.
host::SchemeResponse ipc_response(int status, std::string_view content_type, std::string body);

}  // namespace orvane::shell
