#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "config/json_values.hpp"
#include "shell/services/value_shapes.hpp"

// Typed readers for the JSON values of command arguments: the product's typed readers
// (config/json_values.hpp) by the names command code uses, and those of the shell's own values.
// A failure's message says what was found and what was expected ("invalid type: string \"x\",
// expected u32"); the argument decoder puts it after the argument's name.
namespace orvane::shell::json_read {

inline constexpr auto& text = config::read<std::string>;
inline constexpr auto& boolean = config::read<bool>;
inline constexpr auto& u32 = config::read<uint32_t>;
inline constexpr auto& i32 = config::read<int32_t>;
inline constexpr auto& number = config::read<double>;
inline constexpr auto& texts = config::read<std::vector<std::string>>;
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
