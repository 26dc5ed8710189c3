#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::shell {

// The operating-system name the page scripts are rendered with.
inline constexpr const char kPageOsName[] = "linux";

// Escapes text for a single-quoted JavaScript string literal: backslash, quote, line breaks
// and the two line separators U+2028 and U+2029, so the literal always stays one token.
std::string escape_single_quoted(std::string_view text);

// Replaces the first occurrence of `placeholder` in `text`, as literal text.
void replace_placeholder(std::string& text, std::string_view placeholder, std::string_view value);

// A value as script: `JSON.parse('<its JSON text, escaped for a single-quoted literal>')`.
std::string json_parse_expression(const nlohmann::json& value);
std::string json_parse_expression_of_text(std::string_view json_text);

// U+2028 and U+2029 written as escapes; for JSON text placed in a script.
std::string escape_line_separators(std::string_view json_text);

// JSON text that is safe to place in a script as an expression: what nlohmann writes, with
// U+2028 and U+2029 escaped as well.
std::string json_for_script(const nlohmann::json& value);

}  // namespace orvane::shell
