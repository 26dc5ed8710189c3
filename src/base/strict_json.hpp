#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace orvane {

// Nesting deeper than this is refused ("recursion limit exceeded"), so hostile input cannot
// exhaust the stack of code that walks or prints the value.
inline constexpr int kJsonDepthLimit = 128;

// Parses one JSON document. Unlike nlohmann's default, a member name given twice in one object
// is an error, "duplicate field `<name>`", and so is nesting beyond kJsonDepthLimit. Syntax
// errors carry the parser's own message.
Result<nlohmann::json> parse_json_strict(std::string_view text);

// Compact JSON text. Invalid UTF-8 in strings is written as U+FFFD instead of throwing.
inline std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvane
