#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/geometry.hpp"

// The JSON forms of the host's geometry in command replies.
namespace orvane::shell {

nlohmann::json to_json_value(bool value);
nlohmann::json to_json_value(double value);
nlohmann::json to_json_value(const std::string& value);
nlohmann::json to_json_value(const host::PhysicalPosition& position);  // {x, y}
nlohmann::json to_json_value(const host::PhysicalSize& size);          // {width, height}
nlohmann::json to_json_value(const host::CursorPosition& cursor);      // {x, y}
nlohmann::json to_json_value(host::Theme theme);                       // "light" or "dark"
// {name, size, position, workArea: {position, size}, scaleFactor}
nlohmann::json to_json_value(const host::Monitor& monitor);
nlohmann::json to_json_value(const std::optional<host::Monitor>& monitor);  // or null

// A host query's outcome as a reply value.
template <class T>
Result<nlohmann::json> answer(const Result<T>& outcome) {
    if (!outcome) return outcome.error();
    return to_json_value(*outcome);
}

}  // namespace orvane::shell
