#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace orvane {

// How a JSON value is named in a reader's error: "integer `5`", "string \"x\"", "map".
std::string describe_json(const nlohmann::json& value);

// "invalid type: <the value>, expected <what>".
Error invalid_json_type(const nlohmann::json& value, std::string_view expected);
// "invalid value: <the value>, expected <what>".
Error invalid_json_value(const nlohmann::json& value, std::string_view expected);

}  // namespace orvane
