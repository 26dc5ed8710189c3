#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/menu.hpp"
#include "shell/services/resource_table.hpp"
#include "shell/services/value_shapes.hpp"

namespace orvane::shell {

// One node of the menu model: a menu, a submenu or an item that a page made or was given. A
// node may sit in several menus at once, and in a page's resource table as well; it lives as
// long as any of them holds it. Touched on the main thread only.
struct MenuEntry : Resource {
    MenuEntry(ItemKind entry_kind, std::string entry_id)
        : kind(entry_kind), id(std::move(entry_id)) {}

    const ItemKind kind;
    const std::string id;
    std::string text;  // stored with its mnemonic marks; menus have none
    bool enabled = true;
    bool checked = false;  // Check
    std::optional<host::Accelerator> accelerator;
    std::shared_ptr<const host::MenuIcon> icon;          // Icon, Submenu
    host::MenuAction action = host::MenuAction::Custom;  // Predefined
    std::optional<host::AboutMetadata> about;            // Predefined About
    std::vector<std::shared_ptr<MenuEntry>> items;       // Menu, Submenu
};

inline bool holds_items(ItemKind kind) {
    return kind == ItemKind::Menu || kind == ItemKind::Submenu;
}

// Whether `inner` is `outer` itself or one of its items at any depth.
bool reaches(const MenuEntry& outer, const MenuEntry& inner);

// The distinct entries of that id among `root` and its items at any depth.
std::vector<std::shared_ptr<MenuEntry>> entries_with_id(const std::shared_ptr<MenuEntry>& root,
                                                        const std::string& id);

// Snapshots for the backend. A menu becomes a submenu node (for a context menu) or a menu bar.
host::MenuNode to_menu_node(const MenuEntry& entry);
host::MenuBar to_menu_bar(const MenuEntry& menu);

// The model of a menu that the host made, such as the default menu bar: its standard items
// become predefined items, its Services submenu the predefined Services item.
std::shared_ptr<MenuEntry> menu_from_bar(const host::MenuBar& bar);

}  // namespace orvane::shell
