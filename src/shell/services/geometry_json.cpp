/*
 * Converts host geometry, theme and monitor values into the JSON shapes used in command replies;
 * the overloads let the answer template pick a form by the value's type.
 */
#include "shell/services/geometry_json.hpp"

namespace orvane::shell {

using nlohmann::json;

json to_json_value(bool value) {
    return value;
}

json to_json_value(double value) {
    return value;
}

json to_json_value(const std::string& value) {
    return value;
}

json to_json_value(const host::PhysicalPosition& position) {
    return {{"x", position.x}, {"y", position.y}};
}

json to_json_value(const host::PhysicalSize& size) {
    return {{"width", size.width}, {"height", size.height}};
}

json to_json_value(const host::CursorPosition& cursor) {
    return {{"x", cursor.x}, {"y", cursor.y}};
}

json to_json_value(host::Theme theme) {
    return host::theme_name(theme);
}

json to_json_value(const host::Monitor& monitor) {
    // A monitor without a name gives null for name, and the work area nests its own position and
    // size.
    return {{"name", monitor.name ? json(*monitor.name) : json(nullptr)},
            {"size", to_json_value(monitor.size)},
            {"position", to_json_value(monitor.position)},
            {"workArea",
             {{"position", to_json_value(monitor.work_area_position)},
              {"size", to_json_value(monitor.work_area_size)}}},
            {"scaleFactor", monitor.scale_factor}};
}

json to_json_value(const std::optional<host::Monitor>& monitor) {
    // No monitor is sent as null rather than as an empty object.
    return monitor ? to_json_value(*monitor) : json(nullptr);
}

}  // namespace orvane::shell
