#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/menu.hpp"
#include "shell/services/image_argument.hpp"
#include "shell/services/value_shapes.hpp"

// The options of new menus and menu items as pages send them, read into plain values: nothing is
// looked up, checked against the model or made here, so a call that fails leaves no trace.
namespace orvane::shell {

// A predefined item's `item`: one of the names, or `{"About": metadata}`.
struct PredefinedChoice {
    host::MenuAction action = host::MenuAction::Separator;
    std::optional<host::AboutMetadata> about;  // About, without its icon
    std::optional<ImageArgument> about_icon;
};

struct ItemEntry;

struct ItemOptions {
    ItemKind kind = ItemKind::MenuItem;
    std::optional<std::string> id, text, accelerator, handler;
    std::optional<bool> enabled, checked;
    std::optional<ImageArgument> icon;
    std::optional<PredefinedChoice> item;
    std::vector<ItemEntry> items;
};

// An element of `items`: an existing item, or the options of a new one.
struct ItemEntry {
    std::variant<ItemRef, ItemOptions> value;
};

// The options of a new entry of that kind. Only the kind's own fields are read (a menu item:
// id, text, enabled, accelerator, handler; a check item adds checked, an icon item icon; a
// submenu: id, text, enabled, items, icon; a predefined item: item, text; a menu: id, items);
// others are ignored, and null stands for absent.
Result<ItemOptions> read_item_options(const nlohmann::json& value, ItemKind kind);

// `items`: item references `[rid, kind]` and option objects. An option object's kind follows
// from its fields: with `item` a predefined item, with `items` a submenu, with `checked` a check
// item, with `icon` an icon item, otherwise a plain item.
Result<std::vector<ItemEntry>> read_item_entries(const nlohmann::json& value);

}  // namespace orvane::shell
