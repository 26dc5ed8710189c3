/*
 * Reads typed values out of parsed nlohmann::json nodes. Each overload checks the JSON kind first
 * and returns a type error naming the expected kind, or a value error when an integer is out of
 * range. The target is written only on success. The integer overloads share one template that
 * range-checks against the target type. unknown_variant builds the error text for a name that
 * matches none of the listed variants.
 */
#include "config/json_values.hpp"

#include <limits>

namespace orvane::config {

using nlohmann::json;

// Exactly two variants give "`a` or `b`", as in "unknown variant `x`, expected `light` or `dark`".
// Any other count gives "one of `a`, `b`, `c`".
Error unknown_variant(std::string_view text, std::span<const std::string_view> variants) {
    std::string message = "unknown variant `" + std::string(text) + "`, expected ";
    if (variants.size() == 2) {
        return Error{message + "`" + std::string(variants[0]) + "` or `" +
                     std::string(variants[1]) + "`"};
    }
    message += "one of ";
    for (size_t i = 0; i < variants.size(); ++i) {
        if (i) message += ", ";
        message += "`" + std::string(variants[i]) + "`";
    }
    return Error{message};
}

Status read_value(const json& value, bool& out) {
    if (!value.is_boolean()) return invalid_json_type(value, "a boolean");
    out = value.get<bool>();
    return {};
}

Status read_value(const json& value, double& out) {
    // is_number is also true for integers, so 3 reads as 3.0.
    if (!value.is_number()) return invalid_json_type(value, "f64");
    out = value.get<double>();
    return {};
}

namespace {

// Any integer that fits; another integer is a wrong value, anything else a wrong type.
template <class Int>
Status read_integer(const json& value, Int& out, std::string_view name) {
    // Unsigned JSON integers are handled first so that values above the int64 maximum are never
    // read through int64. For u8, 300 > 255 gives a value error.
    if (value.is_number_unsigned()) {
        auto n = value.get<uint64_t>();
        if (n > static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
            return invalid_json_value(value, name);
        }
        out = static_cast<Int>(n);
        return {};
    }
    // Negative integers arrive here. For u32, -1 is below the minimum 0 and gives a value error.
    // Floats such as 1.5 fall through to the type error.
    if (value.is_number_integer()) {
        auto n = value.get<int64_t>();
        if (n < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            n > static_cast<int64_t>(std::numeric_limits<Int>::max())) {
            return invalid_json_value(value, name);
        }
        out = static_cast<Int>(n);
        return {};
    }
    return invalid_json_type(value, name);
}

}  // namespace

Status read_value(const json& value, uint8_t& out) {
    return read_integer(value, out, "u8");
}

Status read_value(const json& value, uint32_t& out) {
    return read_integer(value, out, "u32");
}

Status read_value(const json& value, int32_t& out) {
    return read_integer(value, out, "i32");
}

Status read_value(const json& value, std::string& out) {
    if (!value.is_string()) return invalid_json_type(value, "a string");
    out = value.get<std::string>();
    return {};
}

Status read_value(const json& value, Url& out) {
    if (!value.is_string()) return invalid_json_type(value, "a string");
    auto url = parse_url(value.get_ref<const std::string&>());
    // Errors from parse_url are passed on unchanged.
    if (!url) return std::move(url).take_error();
    out = std::move(*url);
    return {};
}

Status read_value(const json& value, std::filesystem::path& out) {
    // Any string is accepted; the path is not checked against the file system.
    if (!value.is_string()) return invalid_json_type(value, "path string");
    out = value.get<std::string>();
    return {};
}

}  // namespace orvane::config
