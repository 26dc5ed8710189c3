/*
 * Reads JSON objects into settings records field by field. JsonKeyTable maps each accepted
 * spelling to one field index. read_json_fields walks an object's members, refuses duplicates and,
 * as asked, unknown keys, and passes each value to a callback. kebab_case gives a field its second
 * spelling.
 */
#include "config/json_fields.hpp"

#include "base/ascii.hpp"
#include "config/json_values.hpp"

namespace orvane::config {

// Each ASCII capital gets a "-" before it and is lowered; other bytes pass through. A leading
// capital therefore gives a leading "-": "Width" becomes "-width".
std::string kebab_case(std::string_view camel) {
    std::string out;
    out.reserve(camel.size() + 4);
    for (char c : camel) {
        if (c >= 'A' && c <= 'Z') out += '-';
        out += ascii_lower(c);
    }
    return out;
}

// All spellings are flattened once, field by field, for unknown-key messages.
JsonKeyTable::JsonKeyTable(std::vector<Field> fields) : fields_(std::move(fields)) {
    for (const auto& field : fields_) {
        forms_.insert(forms_.end(), field.forms.begin(), field.forms.end());
    }
}

// A linear scan in field order. If two fields share a spelling, the earlier field wins.
std::optional<size_t> JsonKeyTable::find(std::string_view key) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        for (const auto& form : fields_[i].forms) {
            if (form == key) return i;
        }
    }
    return std::nullopt;
}

Error missing_field(std::string_view name) {
    return Error{"missing field `" + std::string(name) + "`"};
}

namespace {

Error unknown_field(std::string_view key, const std::vector<std::string>& forms) {
    std::string message = "unknown field `" + std::string(key) + "`, ";
    // With spellings present the message lists them all, e.g. "unknown field `x`, expected one of
    // `a`, `b`".
    if (forms.empty()) return Error{message + "there are no fields"};
    message += "expected one of ";
    for (size_t i = 0; i < forms.size(); ++i) {
        if (i) message += ", ";
        message += "`" + forms[i] + "`";
    }
    return Error{message};
}

}  // namespace

Result<std::vector<bool>> read_json_fields(
    const nlohmann::json& object, const JsonKeyTable& keys, UnknownKeys unknown,
    std::string_view record_name,
    const std::function<Status(size_t field, const nlohmann::json& value)>& read) {
    // Any non-object, even null or an array, is a type error naming the record.
    if (!object.is_object()) return invalid_json_type(object, "struct " + std::string(record_name));
    std::vector<bool> seen(keys.size(), false);
    for (const auto& [key, value] : object.items()) {
        auto field = keys.find(key);
        if (!field) {
            if (unknown == UnknownKeys::Ignore) continue;
            return unknown_field(key, keys.forms());
        }
        // Both spellings lead to one index, so "dragDropEnabled" together with "drag-drop-enabled"
        // is a duplicate, reported under the field's name.
        if (seen[*field]) return Error{"duplicate field `" + keys.name(*field) + "`"};
        seen[*field] = true;
        // The first failing read stops the walk. Values read before it have already been passed to
        // the callback.
        if (auto status = read(*field, value); !status) return std::move(status).take_error();
    }
    return seen;
}

}  // namespace orvane::config
