#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "base/strict_json.hpp"
#include "config/json_values.hpp"

namespace orvane::config {

// "dragDropEnabled" gives "drag-drop-enabled"; a one-word key stays as it is.
std::string kebab_case(std::string_view camel);

// The keys a settings record accepts: for each field its name and every spelling of it.
class JsonKeyTable {
  public:
    struct Field {
        std::string name;                // the field's own name, also its first spelling
        std::vector<std::string> forms;  // every accepted spelling, the name first
    };

    explicit JsonKeyTable(std::vector<Field> fields);

    std::optional<size_t> find(std::string_view key) const;
    const std::string& name(size_t field) const { return fields_[field].name; }
    size_t size() const { return fields_.size(); }
    // Every spelling of every field, field by field.
    const std::vector<std::string>& forms() const { return forms_; }

  private:
    std::vector<Field> fields_;
    std::vector<std::string> forms_;
};

enum class UnknownKeys { Refuse, Ignore };

// Reads the members of a JSON object through `read`, called with the field's index and the
// member's value. Two spellings of one field are a duplicate ("duplicate field `name`"), as a
// key written twice is for the strict parser. An unknown key is refused with every accepted
// spelling listed, or ignored. Gives which fields were present.
Result<std::vector<bool>> read_json_fields(
    const nlohmann::json& object, const JsonKeyTable& keys, UnknownKeys unknown,
    std::string_view record_name,
    const std::function<Status(size_t field, const nlohmann::json& value)>& read);

Error missing_field(std::string_view name);

// One field of a record read from JSON: its name and how its value is read.
template <class Record>
struct RecordField {
    std::string_view name;
    Status (*read)(const nlohmann::json&, Record&);
    bool required = false;
};

template <class Member>
struct member_pointer;
template <class Record, class Value>
struct member_pointer<Value Record::*> {
    using record = Record;
};

// The reader of a field that is one member, chosen by the member's type.
template <auto Member>
Status read_member(const nlohmann::json& value,
                   typename member_pointer<decltype(Member)>::record& record) {
    return read_value(value, record.*Member);
}

// Every field name as its one spelling.
template <class Record, size_t N>
JsonKeyTable single_spelling_keys(const RecordField<Record> (&fields)[N]) {
    std::vector<JsonKeyTable::Field> keys;
    for (const auto& field : fields) {
        keys.push_back({std::string(field.name), {std::string(field.name)}});
    }
    return JsonKeyTable(std::move(keys));
}

// Every field name, and for a name of two or more words its kebab-case spelling too; `adjust`
// may change the spellings of a field.
template <class Record, size_t N>
JsonKeyTable camel_and_kebab_keys(
    const RecordField<Record> (&fields)[N],
    const std::function<void(std::string_view name, std::vector<std::string>& forms)>& adjust =
        {}) {
    std::vector<JsonKeyTable::Field> keys;
    for (const auto& field : fields) {
        std::string name(field.name);
        std::vector<std::string> forms{name};
        if (auto kebab = kebab_case(name); kebab != name) forms.push_back(std::move(kebab));
        if (adjust) adjust(name, forms);
        keys.push_back({std::move(name), std::move(forms)});
    }
    return JsonKeyTable(std::move(keys));
}

// Reads a whole record: unset fields keep the record's defaults; a required field that is not
// given is "missing field `name`". `out` is changed only on success.
template <class Record, size_t N>
Status read_record(const nlohmann::json& value, const RecordField<Record> (&fields)[N],
                   const JsonKeyTable& keys, UnknownKeys unknown, std::string_view record_name,
                   Record& out) {
    Record record{};
    auto seen = read_json_fields(value, keys, unknown, record_name,
                                 [&](size_t field, const nlohmann::json& member) {
                                     return fields[field].read(member, record);
                                 });
    if (!seen) return std::move(seen).take_error();
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].required && !(*seen)[i]) return missing_field(fields[i].name);
    }
    out = std::move(record);
    return {};
}

// The same from JSON text, which may hold no key twice.
template <class Record, size_t N>
Result<Record> read_record_json(std::string_view text, const RecordField<Record> (&fields)[N],
                                const JsonKeyTable& keys, UnknownKeys unknown,
                                std::string_view record_name) {
    auto parsed = parse_json_strict(text);
    if (!parsed) return std::move(parsed).take_error();
    Record record;
    if (auto read = read_record(*parsed, fields, keys, unknown, record_name, record); !read) {
        return std::move(read).take_error();
    }
    return record;
}

}  // namespace orvane::config
