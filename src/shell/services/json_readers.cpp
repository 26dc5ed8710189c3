/*
 * Turns parsed JSON argument values into the shell's typed values, each reader returning either
 * the value or an Error that says what was found and what was expected. The helpers in the unnamed
 * namespace build the larger readers: `field` looks up a required member, `variant` maps a name to
 * an enum through `one_of`, and `dpi_pair` reads the one-member Logical/Physical wrapper that
 * positions and sizes share. Each reader stops at its first failure and passes that error up
 * unchanged.
 */
#include "shell/services/json_readers.hpp"

#include "base/json_describe.hpp"

#include <array>
#include <string_view>

namespace orvane::shell::json_read {

using nlohmann::json;

namespace {

// A required member of an object that the caller has checked is one.
template <class Reader>
auto field(const json& object, const char* name, Reader read) -> decltype(read(object)) {
    // The reader's own result type is returned, so a missing member and a bad value both come back
    // as that type's error.
    auto it = object.find(name);
    if (it == object.end()) return Error{"missing field `" + std::string(name) + "`"};
    return read(*it);
}

// A name out of a closed list, as an enum's value.
template <class Enum, size_t N>
Result<Enum> variant(const json& value, const std::array<std::string_view, N>& names) {
    auto index = one_of(value, names);
    if (!index) return index.error();
    // The list index becomes the enumerator's value, so the enum's enumerators must be declared in
    // the same order as `names`, starting at zero.
    return static_cast<Enum>(*index);
}

constexpr std::array<std::string_view, 2> kUnits{"Logical", "Physical"};

// The unit and the two numbers of `{"Logical": {first, second}}` (any numbers) or
// `{"Physical": {first, second}}` (read by `physical`).
struct DpiPair {
    Unit unit;
    double first, second;
};

template <class PhysicalReader>
Result<DpiPair> dpi_pair(const json& value, std::string_view what, const char* first,
                         const char* second, PhysicalReader physical) {
    if (!value.is_object()) return invalid_json_type(value, what);
    if (value.size() != 1)
        return Error{"invalid length " + std::to_string(value.size()) + ", expected " +
                     std::string(what) + " with one member, `Logical` or `Physical`"};
    // The single key is wrapped as a JSON string so that `one_of` can match it against `kUnits`;
    // `{"Points": {...}}` fails with an unknown-variant error.
    auto unit = variant<Unit>(json(value.begin().key()), kUnits);
    if (!unit) return unit.error();
    const json& inner = value.begin().value();
    if (!inner.is_object()) return invalid_json_type(inner, "a struct");
    // Logical values take any double; Physical values go through the narrower integer reader and
    // are then widened, so `{"Physical": {"x": 10, "y": -5}}` becomes Physical, 10.0, -5.0.
    auto read = [&](const json& v) -> Result<double> {
        if (*unit == Unit::Logical) return number(v);
        auto n = physical(v);
        if (!n) return n.error();
        return static_cast<double>(*n);
    };
    auto a = field(inner, first, read);
    if (!a) return a.error();
    auto b = field(inner, second, read);
    if (!b) return b.error();
    return DpiPair{*unit, *a, *b};
}

}  // namespace

Result<std::string> bytes(const json& value, size_t max_count) {
    if (!value.is_array()) return invalid_json_type(value, "a sequence");
    if (value.size() > max_count)
        return Error{"invalid length " + std::to_string(value.size()) + ", expected at most " +
                     std::to_string(max_count) + " bytes"};
    std::string out;
    out.reserve(value.size());
    for (const auto& element : value) {
        // Each element is read as an 8-bit unsigned value and stored as one char of the result, so
        // an array of three numbers gives a three-byte string.
        auto b = config::read<uint8_t>(element);
        if (!b) return b.error();
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

Result<EventTarget> event_target(const json& value) {
    if (!value.is_object()) return invalid_json_type(value, "internally tagged enum EventTarget");
    auto kind = field(value, "kind", [](const json& v) {
        return variant<EventTarget::Kind>(v, kEventTargetKindNames);
    });
    if (!kind) return kind.error();
    EventTarget target{*kind, {}};
    // Only kinds that carry a label read `label`; for the others that member is not looked at and
    // the label stays empty.
    if (event_target_kind_has_label(target.kind)) {
        auto label = field(value, "label", text);
        if (!label) return label.error();
        target.label = std::move(*label);
    }
    return target;
}

Result<DpiPosition> position(const json& value) {
    auto pair = dpi_pair(value, "enum Position", "x", "y", i32);
    if (!pair) return pair.error();
    return DpiPosition{pair->unit, pair->first, pair->second};
}

Result<DpiSize> size(const json& value) {
    auto pair = dpi_pair(value, "enum Size", "width", "height", u32);
    if (!pair) return pair.error();
    return DpiSize{pair->unit, pair->first, pair->second};
}

Result<ItemKind> item_kind(const json& value) {
    return variant<ItemKind>(value, kItemKindNames);
}

Result<size_t> one_of(const json& value, std::span<const std::string_view> names) {
    if (!value.is_string()) return invalid_json_type(value, "variant identifier");
    const auto& name = value.get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    std::string expected;
    for (size_t i = 0; i < names.size(); ++i) {
        // The list of accepted names is built only on failure: for the names Logical and Physical
        // and the input "Foo", the error reads unknown variant `Foo`, expected one of `Logical`,
        // `Physical`.
        expected += (i == 0 ? "`" : ", `") + std::string(names[i]) + "`";
    }
    return Error{"unknown variant `" + name + "`, expected one of " + expected};
}

Result<ItemRef> item_ref(const json& value) {
    if (!value.is_array()) return invalid_json_type(value, "a tuple of size 2");
    if (value.size() != 2)
        return Error{"invalid length " + std::to_string(value.size()) +
                     ", expected a tuple of size 2"};
    // Element 0 is the resource id and element 1 the item kind, so `[3, "Submenu"]` gives rid 3
    // with ItemKind::Submenu.
    auto rid = u32(value[0]);
    if (!rid) return rid.error();
    auto kind = item_kind(value[1]);
    if (!kind) return kind.error();
    return ItemRef{*rid, *kind};
}

}  // namespace orvane::shell::json_read
