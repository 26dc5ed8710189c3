#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_describe.hpp"
#include "base/result.hpp"
#include "base/url.hpp"

namespace orvane::config {

// Reading typed values out of a parsed JSON document, with the error texts of the settings
// readers that the rest of the product's tooling uses ("invalid type: string \"a\", expected
// a boolean", "unknown variant `x`, expected `light` or `dark`"). The product's one family of
// typed JSON readers: `read_value` by the type of what it fills, `read<T>` giving the value.

Error unknown_variant(std::string_view text, std::span<const std::string_view> variants);

Status read_value(const nlohmann::json& value, bool& out);
Status read_value(const nlohmann::json& value, double& out);
Status read_value(const nlohmann::json& value, uint8_t& out);
Status read_value(const nlohmann::json& value, uint32_t& out);
Status read_value(const nlohmann::json& value, int32_t& out);
Status read_value(const nlohmann::json& value, std::string& out);
Status read_value(const nlohmann::json& value, Url& out);
Status read_value(const nlohmann::json& value, std::filesystem::path& out);

// Exactly N bytes.
template <size_t N>
Status read_value(const nlohmann::json& value, std::array<uint8_t, N>& out) {
    if (!value.is_array()) {
        return invalid_json_type(value, "an array of length " + std::to_string(N));
    }
    if (value.size() != N) {
        return Error{"invalid length " + std::to_string(value.size()) +
                     ", expected an array of length " + std::to_string(N)};
    }
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) {
        if (auto read = read_value(value[i], bytes[i]); !read) return read;
    }
    out = bytes;
    return {};
}

template <class T>
Status read_value(const nlohmann::json& value, std::vector<T>& out) {
    if (!value.is_array()) return invalid_json_type(value, "a sequence");
    std::vector<T> items(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (auto read = read_value(value[i], items[i]); !read) return read;
    }
    out = std::move(items);
    return {};
}

// A text that names one of the values.
template <class Enum, size_t N>
Status read_named(const nlohmann::json& value, Enum& out,
                  const std::pair<std::string_view, Enum> (&names)[N]) {
    if (!value.is_string()) return invalid_json_type(value, "a string");
    const auto& text = value.get_ref<const std::string&>();
    std::array<std::string_view, N> variants;
    for (size_t i = 0; i < N; ++i) {
        if (names[i].first == text) {
            out = names[i].second;
            return {};
        }
        variants[i] = names[i].first;
    }
    return unknown_variant(text, variants);
}

// null leaves the value absent.
template <class T>
Status read_value(const nlohmann::json& value, std::optional<T>& out) {
    if (value.is_null()) {
        out.reset();
        return {};
    }
    T inner{};
    if (auto read = read_value(value, inner); !read) return read;
    out = std::move(inner);
    return {};
}

template <class T>
Result<T> read(const nlohmann::json& value) {
    T out{};
    if (auto status = read_value(value, out); !status) return std::move(status).take_error();
    return out;
}

}  // namespace orvane::config
