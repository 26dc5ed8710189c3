/*
 * Parses JSON with nlohmann's parser while a callback tracks the open containers. The callback
 * refuses a member name repeated within one object and nesting past kJsonDepthLimit. It records
 * only the first failure and returns false for every event after that. The recorded failure is
 * reported whether the parser then returns or throws.
 */
#include "base/strict_json.hpp"

#include <set>
#include <string>
#include <vector>

namespace orvane {

Result<nlohmann::json> parse_json_strict(std::string_view text) {
    using nlohmann::json;
    // `keys` holds sets only for objects. `is_object` covers arrays too, so each end event knows
    // whether to pop a set.
    std::vector<std::set<std::string>> keys;  // one set per open object
    std::vector<bool> is_object;              // per open container
    std::optional<std::string> failure;

    json::parser_callback_t check = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
        if (failure) return false;
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                is_object.push_back(event == json::parse_event_t::object_start);
                if (is_object.back()) keys.emplace_back();
                // Arrays and objects both count toward the depth, so 129 nested "[" fail.
                if (is_object.size() > static_cast<size_t>(kJsonDepthLimit)) {
                    failure = "recursion limit exceeded";
                }
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!is_object.empty()) {
                    if (is_object.back()) keys.pop_back();
                    is_object.pop_back();
                }
                break;
            case json::parse_event_t::key:
                // Key events occur only inside an object, so `keys.back()` exists. Each object has
                // its own set, so siblings may reuse names.
                if (!keys.back().insert(parsed.get<std::string>()).second) {
                    failure = "duplicate field `" + parsed.get<std::string>() + "`";
                }
                break;
            case json::parse_event_t::value:
                break;
        }
        return true;
    };

    try {
        json value = json::parse(text.begin(), text.end(), check);
        // A recorded failure takes precedence even when parse returns normally.
        if (failure) return Error{*failure};
        return value;
    } catch (const json::exception& e) {
        if (failure) return Error{*failure};
        return Error{e.what()};
    }
}

}  // namespace orvane
