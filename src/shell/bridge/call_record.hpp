#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/url.hpp"
#include "host/command.hpp"
#include "host/headers.hpp"

namespace orvane::shell {

using CallBody = std::variant<nlohmann::json, host::RawBody>;

// One page call, whichever transport brought it.
struct CallRecord {
    std::string command;  // the command key, "plugin:<service>|<command>"
    uint32_t callback = 0;
    uint32_t error = 0;
    Url page_url;
    CallBody body;
    host::Headers headers;
    std::string invoke_key;
};

}  // namespace orvane::shell
