#pragma once

#include <string_view>

#include "base/result.hpp"
#include "base/url.hpp"
#include "shell/bridge/call_record.hpp"

namespace orvane::shell {

// Reads one message of the ipc message handler into a call record. The web view gives no
// origin for it: the call is attributed to the page address of the main frame.
Result<CallRecord> read_ipc_message(std::string_view message, const Url& page_url);

}  // namespace orvane::shell
