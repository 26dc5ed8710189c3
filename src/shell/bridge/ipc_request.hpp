#pragma once

#include <optional>

#include "base/result.hpp"
#include "host/scheme.hpp"
#include "shell/bridge/call_record.hpp"

namespace orvane::shell {

inline constexpr const char kCorsExposeHeaders[] = "Brelo-Response";

// The answer to a request that does not carry a call (OPTIONS, a wrong method), if it is one.
std::optional<host::SchemeResponse> answer_without_call(const host::SchemeRequest& request);

// Reads a POST to the ipc scheme into a call record. The first check that fails gives its
// message; the caller answers it with status 500.
Result<CallRecord> read_ipc_request(const host::SchemeRequest& request);

// A response of the ipc scheme with the headers every one of them carries.
host::SchemeResponse ipc_response(int status, std::string_view content_type, std::string body);

}  // namespace orvane::shell
