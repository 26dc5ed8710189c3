#include "config/json_values.hpp"

#include "base/json_describe.hpp"

#include <limits>

namespace orvane::config {

using nlohmann::json;

Error invalid_type(const json& value, std::string_view expected) {
    return invalid_json_type(value, expected);
}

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
    if (!value.is_boolean()) return invalid_type(value, "a boolean");
    out = value.get<bool>();
    return {};
}

Status read_value(const json& value, double& out) {
    if (!value.is_number()) return invalid_type(value, "f64");
    out = value.get<double>();
    return {};
}

namespace {

template <class Unsigned>
Status read_unsigned(const json& value, Unsigned& out, const char* name) {
    const auto max = std::numeric_limits<Unsigned>::max();
    if (value.is_number_unsigned() && value.get<uint64_t>() <= max) {
        out = static_cast<Unsigned>(value.get<uint64_t>());
        return {};
    }
    if (value.is_number_integer()) {
        return Error{"invalid value: " + describe_json(value) + ", expected " + name};
    }
    return invalid_type(value, name);
}

}  // namespace

Status read_value(const json& value, uint8_t& out) {
    return read_unsigned(value, out, "u8");
}

Status read_value(const json& value, uint32_t& out) {
    return read_unsigned(value, out, "u32");
}

Status read_value(const json& value, std::string& out) {
    if (!value.is_string()) return invalid_type(value, "a string");
    out = value.get<std::string>();
    return {};
}

Status read_value(const json& value, Url& out) {
    if (!value.is_string()) return invalid_type(value, "a string");
    auto url = parse_url(value.get_ref<const std::string&>());
    if (!url) return std::move(url).take_error();
    out = std::move(*url);
    return {};
}

Status read_value(const json& value, std::filesystem::path& out) {
    if (!value.is_string()) return invalid_type(value, "path string");
    out = value.get<std::string>();
    return {};
}

}  // namespace orvane::config
