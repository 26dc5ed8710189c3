/*
 * Reads menu item options from a call's JSON into ItemOptions and uses the item kind to decide
 * which members to read. The caller gives the kind, or for nested elements it is inferred from
 * which members are present. Nested `items` recurse through `read_item_entries`, which accepts
 * item references as arrays and new options as objects. Optional members go through `Members`,
 * which records only the first failure and turns later reads into no-ops.
 */
#include "shell/services/menu_options.hpp"

#include "base/json_describe.hpp"

#include "shell/menu/predefined_item.hpp"
#include "shell/services/json_readers.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

// Reads optional members of one object, absent or null being no value, and keeps the first
// failure.
class Members {
  public:
    explicit Members(const json& object) : object_(object) {}

    template <class T, class Reader>
    void read(const char* name, Reader read, std::optional<T>& out) {
        // After a failure, further reads do nothing, so the error reported is the first one in
        // read order.
        if (!status_) return;
        auto it = object_.find(name);
        if (it == object_.end() || it->is_null()) return;
        auto value = read(*it);
        if (!value) {
            status_ = value.error();
        } else {
            out = std::move(*value);
        }
    }
    const Status& status() const { return status_; }

  private:
    const json& object_;
    Status status_;
};

Result<std::string> authors(const json& value) {
    auto names = json_read::texts(value);
    if (!names) return names.error();
    std::string joined;
    // Names are joined with a comma and a space: ["A", "B"] gives "A, B", and an empty list gives
    // an empty string.
    for (const auto& name : *names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

Result<PredefinedChoice> read_about(const json& metadata) {
    PredefinedChoice choice;
    choice.action = host::MenuAction::About;
    host::AboutMetadata about;
    // A null metadata value still yields an About item, with every metadata field empty.
    if (!metadata.is_null()) {
        if (!metadata.is_object()) return invalid_json_type(metadata, "struct AboutMetadata");
        const auto text = json_read::text;
        Members m(metadata);
        m.read("name", text, about.name);
        m.read("version", text, about.version);
        m.read("shortVersion", text, about.short_version);
        m.read("authors", authors, about.authors);
        m.read("comments", text, about.comments);
        m.read("copyright", text, about.copyright);
        m.read("license", text, about.license);
        m.read("website", text, about.website);
        m.read("websiteLabel", text, about.website_label);
        m.read("credits", text, about.credits);
        m.read("icon", read_image_argument, choice.about_icon);
        if (!m.status()) return m.status().error();
    }
    choice.about = std::move(about);
    return choice;
}

Result<PredefinedChoice> read_predefined(const json& value) {
    if (value.is_object()) {
        auto about = value.find("About");
        // The object form must have exactly one member, named About; any other object, including
        // one with extra members, is refused.
        if (value.size() != 1 || about == value.end())
            return Error{
                "invalid value: map, expected a predefined item name or {\"About\": metadata}"};
        return read_about(*about);
    }
    auto index = json_read::one_of(value, kPredefinedNames);
    if (!index) return index.error();
    // A string name is mapped through its index in kPredefinedNames to an action, with no About
    // metadata and no icon.
    return PredefinedChoice{predefined_action(*index), std::nullopt, std::nullopt};
}

ItemKind inferred_kind(const json& object) {
    auto present = [&](const char* name) {
        auto it = object.find(name);
        return it != object.end() && !it->is_null();
    };
    // The checks run in this order, so `{"items": [], "checked": true}` is a Submenu, and an
    // object with none of these members is a plain MenuItem.
    if (present("item")) return ItemKind::Predefined;
    if (present("items")) return ItemKind::Submenu;
    if (present("checked")) return ItemKind::Check;
    if (present("icon")) return ItemKind::Icon;
    return ItemKind::MenuItem;
}

Result<ItemEntry> read_entry(const json& value) {
    // Arrays are always read as item references and objects always as new options; anything else
    // is refused.
    if (value.is_array()) {
        auto ref = json_read::item_ref(value);
        if (!ref) return ref.error();
        return ItemEntry{*ref};
    }
    if (!value.is_object())
        return invalid_json_type(value, "an item reference [rid, kind] or item options");
    auto options = read_item_options(value, inferred_kind(value));
    if (!options) return options.error();
    return ItemEntry{std::move(*options)};
}

}  // namespace

Result<std::vector<ItemEntry>> read_item_entries(const json& value) {
    if (!value.is_array()) return invalid_json_type(value, "a sequence");
    std::vector<ItemEntry> entries;
    entries.reserve(value.size());
    for (const auto& element : value) {
        auto entry = read_entry(element);
        if (!entry) return entry.error();
        entries.push_back(std::move(*entry));
    }
    return entries;
}

Result<ItemOptions> read_item_options(const json& value, ItemKind kind) {
    ItemOptions options;
    options.kind = kind;
    // A null value yields options that carry only the kind, so every field falls back to its
    // default.
    if (value.is_null()) return options;
    if (!value.is_object()) return invalid_json_type(value, "a map");
    const bool item =
        kind == ItemKind::MenuItem || kind == ItemKind::Check || kind == ItemKind::Icon;
    const bool container = kind == ItemKind::Menu || kind == ItemKind::Submenu;
    const auto text = json_read::text;
    Members m(value);
    // Members outside a kind's set are never looked up, so a Predefined item's `id` or a Menu's
    // `text`, for example, is ignored rather than refused.
    if (kind != ItemKind::Predefined) m.read("id", text, options.id);
    if (kind != ItemKind::Menu) m.read("text", text, options.text);
    if (item || kind == ItemKind::Submenu) m.read("enabled", json_read::boolean, options.enabled);
    if (item) {
        m.read("accelerator", text, options.accelerator);
        m.read("handler", text, options.handler);
    }
    if (kind == ItemKind::Check) m.read("checked", json_read::boolean, options.checked);
    if (kind == ItemKind::Icon || kind == ItemKind::Submenu)
        m.read("icon", read_image_argument, options.icon);
    if (kind == ItemKind::Predefined) m.read("item", read_predefined, options.item);
    // Items are read into a local optional because `Members::read` fills optionals; they are moved
    // into `options.items` only when present and when every read succeeded.
    std::optional<std::vector<ItemEntry>> items;
    if (container) m.read("items", read_item_entries, items);
    if (!m.status()) return m.status().error();
    if (items) options.items = std::move(*items);
    return options;
}

}  // namespace orvane::shell
