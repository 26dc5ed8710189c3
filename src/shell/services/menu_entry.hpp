#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "host/menu.hpp"
#include "shell/services/resource_table.hpp"
#include "shell/services/value_shapes.hpp"

namespace orvane::shell {

inline constexpr const char kInsideItself[] =
    "a submenu cannot be put inside itself or inside one of its own items";
inline constexpr const char kAlreadyInAMenu[] =
    "the item is already in a menu; remove it from that menu first";
// The texts of the host's bounds, "... 100 levels deep" and "... 10000 items ...".
std::string too_deep_message();
std::string too_large_message();

// One node of the menu model: a menu, a submenu or an item that a page made or was given. Menus
// are trees: an entry is an item of one menu at most, and a menu with all its submenus stays
// within the host's bounds (host::kMenuDepthLimit, host::kMenuItemLimit), so every walk of one
// is short. An entry may be held by a page's resource table as well; it lives as long as its
// menu or a table holds it. Touched on the main thread only.
struct MenuEntry : Resource {
    MenuEntry(ItemKind entry_kind, std::string entry_id)
        : kind(entry_kind), id(std::move(entry_id)) {}
    ~MenuEntry() override;
    MenuEntry(const MenuEntry&) = delete;
    MenuEntry& operator=(const MenuEntry&) = delete;

    const ItemKind kind;
    const std::string id;
    std::string text;  // stored with its mnemonic marks; menus have none
    bool enabled = true;
    bool checked = false;  // Check
    std::optional<host::Accelerator> accelerator;
    std::shared_ptr<const host::MenuIcon> icon;          // Icon, Submenu
    host::MenuAction action = host::MenuAction::Custom;  // Predefined
    std::optional<host::AboutMetadata> about;            // Predefined About

    // Menu, Submenu.
    const std::vector<std::shared_ptr<MenuEntry>>& items() const { return items_; }
    // The menu this entry is an item of, if any.
    const MenuEntry* parent() const { return parent_; }
    // This entry and every entry below it.
    size_t size() const { return size_; }

    // Puts `entries` into this menu from `position` (at most items().size()) on, all of them or,
    // with the error, none: one that is this menu or holds it, one that is already in a menu or
    // given twice, or a tree that would grow past the host's bounds is refused.
    Status insert_items(size_t position, const std::vector<std::shared_ptr<MenuEntry>>& entries);
    // Takes the item at `position` (below items().size()) out of this menu.
    std::shared_ptr<MenuEntry> take_item(size_t position);

  private:
    std::vector<std::shared_ptr<MenuEntry>> items_;
    MenuEntry* parent_ = nullptr;  // cleared when that menu goes
    size_t size_ = 1;
};

inline bool holds_items(ItemKind kind) {
    return kind == ItemKind::Menu || kind == ItemKind::Submenu;
}

// Whether `inner` is `outer` itself or one of its items at any depth.
bool reaches(const MenuEntry& outer, const MenuEntry& inner);

// The entries of that id among `root` and its items at any depth, in menu order.
std::vector<std::shared_ptr<MenuEntry>> entries_with_id(const std::shared_ptr<MenuEntry>& root,
                                                        const std::string& id);

// The first item of that id below `menu`, depth first through the submenus.
std::shared_ptr<MenuEntry> find_by_id(const MenuEntry& menu, const std::string& id);

// Snapshots for the backend. A menu becomes a submenu node (for a context menu) or a menu bar.
host::MenuNode to_menu_node(const MenuEntry& entry);
host::MenuBar to_menu_bar(const MenuEntry& menu);

// The model of a menu that the host made, such as the default menu bar: its standard items
// become predefined items, its Services submenu the predefined Services item. It is held to
// the bounds of a page's menus.
Result<std::shared_ptr<MenuEntry>> menu_from_bar(const host::MenuBar& bar);

}  // namespace orvane::shell
