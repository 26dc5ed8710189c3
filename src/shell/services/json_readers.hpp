#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/services/value_shapes.hpp"

// Typed readers for the JSON values of command arguments. A failure's message says what was
// found and what was expected ("invalid type: string \"x\", expected u32"); the argument
// decoder puts it after the argument's name.
namespace orvane::shell::json_read {

// What a value is, as the readers' messages name it ("string \"x\"", "integer `5`", "map").

Result<std::string> text(const nlohmann::json& value);
Result<bool> boolean(const nlohmann::json& value);
Result<uint32_t> u32(const nlohmann::json& value);
Result<int32_t> i32(const nlohmann::json& value);
Result<double> number(const nlohmann::json& value);
Result<std::vector<std::string>> texts(const nlohmann::json& value);
// An array of byte values as a byte string; longer than `max_count` is refused before any
// element is copied.
Result<std::string> bytes(const nlohmann::json& value, size_t max_count);
Result<EventTarget> event_target(const nlohmann::json& value);
// `{"Logical": {"x", "y"}}` (numbers) or `{"Physical": {"x", "y"}}` (32-bit integers).
Result<DpiPosition> position(const nlohmann::json& value);
// `{"Logical": {"width", "height"}}` or `{"Physical": ...}` (unsigned 32-bit integers).
Result<DpiSize> size(const nlohmann::json& value);
Result<ItemKind> item_kind(const nlohmann::json& value);
// The index of a name out of a closed list, as an enum's variants are named ("unknown variant
// `x`, expected one of `a`, `b`").
Result<size_t> one_of(const nlohmann::json& value, std::span<const std::string_view> names);
// `[resource id, item kind]`.
Result<ItemRef> item_ref(const nlohmann::json& value);

}  // namespace orvane::shell::json_read
