/*
 * Names JSON values for readers' error messages by type. Scalars are shown as written: numbers
 * through nlohmann's dump and strings through dump_json. Sequences and maps are named without
 * their contents. The two error builders wrap that name as "invalid type" or "invalid value"
 * followed by what the reader expected.
 */
#include "base/json_describe.hpp"

#include "base/strict_json.hpp"

namespace orvane {

using nlohmann::json;

std::string describe_json(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "integer `" + value.dump() + "`";
        case json::value_t::number_float:
            return "floating point `" + value.dump() + "`";
        case json::value_t::string:
            return "string " + dump_json(value);
        case json::value_t::array:
            return "sequence";
        case json::value_t::object:
            return "map";
        case json::value_t::binary:
            return "byte array";
        default:
            return "value";
    }
}

Error invalid_json_type(const json& value, std::string_view expected) {
    return Error{"invalid type: " + describe_json(value) + ", expected " + std::string(expected)};
}

Error invalid_json_value(const json& value, std::string_view expected) {
    return Error{"invalid value: " + describe_json(value) + ", expected " + std::string(expected)};
}

}  // namespace orvane
